#pragma once
// The model behind the now-playing panel: which music player is in focus, its chosen track, the track's
// artwork as character art, a one-line status and a transient notice of the last transport command.
// The players are reached through a PlayerBus; every exchange with them runs on one serial worker, and
// results are published on the owner's (main) thread. Artwork is read beside that worker, with a time-out
// and a size cap, so a slow picture never holds up the polls or the commands.
#include "platform/PlayerBus.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

class QNetworkAccessManager;

enum class Player { music, spotify };

inline size_t qHash(Player p, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(p), seed);
}

struct Track {
    QString title;
    QString artist;
    QString album;
    double duration = 0; // seconds
    double position = 0; // seconds
    QString id;
    bool playing = false;

    bool operator==(const Track&) const = default;
};

enum class PlayState { playing, paused, stopped, unknown };

struct Target {
    enum Kind { run, launch, unavailable } kind = unavailable;
    Player player = Player::music;
    QString message; // for unavailable

    bool operator==(const Target&) const = default;
};

struct TransportPlan {
    QString first;
    bool verify = false;
    std::optional<QString> fallback;

    bool operator==(const TransportPlan&) const = default;
};

class NowPlaying : public QObject {
    Q_OBJECT
public:
    struct Config {
        // Bus name of the player on the "Music" row; empty takes, of the players other than Spotify, one that
        // plays, else one that is paused, else the one active most recently.
        QString musicPlayer;
        int artTimeoutMs = 8000;
        qint64 artMaxBytes = 8 * 1024 * 1024;
        QList<QSslCertificate> extraCertificates; // trusted beside the system's for artwork downloads
    };

    static const QString noPlayerStatus; // "Neither a music player nor Spotify is running."
    static const QString noMusicPlayer;  // the Music row's name while no player is known for it
    static const QString spotifyBusName; // the Spotify row's player; the Music row takes any other
    static const QSet<QString> transportVerbs;

    NowPlaying(PlayerBus& bus, Config config, QObject* parent = nullptr);
    ~NowPlaying() override;

    // Published state; changed() follows every change.
    std::optional<Player> player() const { return m_player; }
    // The name of `player()` for people: "Spotify", or the music player's own name ("mpv").
    const QString& playerName() const { return m_playerName; }
    std::optional<Track> track() const { return m_track; }
    const QStringList& art() const { return m_art; }
    const QString& status() const { return m_status; }
    std::optional<QString> notice() const { return m_notice; }
    bool noticeOK() const { return m_noticeOK; }
    bool isPlaying() const { return m_track && m_track->playing; }

    void refresh(const QString& prefer);
    void command(const QString& verb, const QString& prefer);
    void openPlayer(const QString& prefer);

    // A player's name from its bus name when it gives none itself: "vlc" for org.mpris.MediaPlayer2.vlc.
    static QString nameFromBus(const QString& busName);
    static PlayState parse(const QString& state);
    static Target target(const QString& prefer, std::optional<Player> current, const QSet<Player>& running,
                         const QSet<Player>& installed);
    static TransportPlan plan(const QString& verb, PlayState state, Player player);
    // `name` is the player's name for people.
    static QString message(int code, const QString& name, const QString& detail);
    static std::pair<QString, bool> outcome(Player player, const QString& name, bool playing, bool usedFallback);
    // The track in a player's answer: an empty one when stopped or without a status; position and length
    // from microseconds.
    static Track trackFrom(const PlayerAnswer& answer);
    // The poll's status text of a failed read.
    static QString readError(const PlayerBusError& error);
    // `rows` lines of `cols` characters, darkest " " to lightest "@"; empty for an empty image or grid.
    static QStringList ascii(const QImage& image, int cols, int rows);
    // The picture in a cover's bytes; none when they hold no picture, or one of more than artMaxPixels.
    static QImage artImage(const QByteArray& bytes);

    static constexpr int artCols = 28;
    static constexpr int artRows = 12;
    // A few dozen bytes can announce a picture of a hundred megabytes and seconds of scaling; no cover
    // is near this.
    static constexpr qint64 artMaxPixels = 4096 * 4096;

signals:
    void changed();
    // A poll or a command has been published (for whoever waits for one).
    void refreshed();
    void artFetched();

private:
    struct Reading {
        Player player;
        Track track;
        QString artUrl;
    };
    struct Poll {
        QList<Player> running;
        QStringList runningNames; // their names for people, in the same order
        std::optional<Reading> chosen;
        QString error;
    };

    // Worker side: these only touch the bus and the worker's own memory of the players.
    QString busName(Player p, const QStringList& running);
    QString busName(Player p) { return busName(p, m_bus.running()); }
    // The Music row's player among `running`, ranked by what each says now; its answer when read.
    QString chooseMusic(const QStringList& running, std::optional<PlayerAnswer>* answer);
    QStringList musicCandidates(const QStringList& names) const;
    QString nameOf(Player p);
    QString identityOf(const QString& busName);
    QString startableName(Player p);
    QSet<Player> installedPlayers();
    Poll poll(const QString& prefer);
    void perform(const QString& verb, Player p, bool launched, const QString& prefer);
    std::tuple<PlayState, int, QString> readState(Player p);
    PlayerBusError send(Player p, const QString& command);
    bool waitPlaying(Player p, double secs);

    // Owner side.
    void publish(const Poll& poll);
    void say(const std::optional<QString>& text, bool ok, double seconds);
    void finish(const std::optional<QString>& text, bool ok, bool launched, const QString& prefer);
    void fetchArt(const QString& key, const QString& url);
    void decodeArt(const QString& key, QByteArray bytes);
    void acceptArt(const QString& key, const QStringList& lines);
    void onWorker(std::function<void()> job);
    void onOwner(std::function<void()> job);
    template <typename T> void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

    PlayerBus& m_bus;
    Config m_config;
    QThreadPool m_q;       // the serial worker of every exchange with the players
    QThreadPool m_artPool; // reading files and decoding pictures
    QNetworkAccessManager* m_network = nullptr;

    // Worker only: the Music row's bus name, and what each music player was last seen doing and when
    // that last changed (a counter), for telling the most recently active one.
    QString m_musicBus;
    QHash<QString, QString> m_identities;
    QHash<QString, QString> m_lastStatus;
    QHash<QString, qint64> m_activeAt;
    qint64 m_activity = 0;
    bool m_polled = false;

    std::optional<Player> m_player;
    QString m_playerName;
    std::optional<Track> m_track;
    QStringList m_art;
    QString m_status;
    QString m_artID; // the chosen track's id and art address: mpv reuses ids for other tracks
    bool m_busy = false;
    std::optional<QString> m_notice;
    bool m_noticeOK = true;
    qint64 m_noticeGen = 0;
};
