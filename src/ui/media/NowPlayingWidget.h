#pragma once
// The drawer widget of kind "nowplaying": what the music player plays (player, title, artist, album,
// state, progress and the cover as character art) with Previous, Play/Pause, Next and Open Player. Left
// alone for the slot's "idle" seconds it cross-fades to the neon equaliser and asks the shared audio
// source for levels; hovering, clicking or a key for its slot brings the controls back. While its slot
// has keyboard focus, Space, Left and Right drive the player.
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

class AudioViz;
class Defaults;
class SlotKeys;
class WindowKeyboard;
class EQView;
class NowPlaying;
class Poller;
class QGraphicsOpacityEffect;
class QLabel;
class QStackedLayout;

class NowPlayingWidget : public CyberWidget {
    Q_OBJECT
public:
    // Seconds on any steady clock; only differences count.
    using Clock = std::function<double()>;
    static constexpr int fadeMs = 800;

    // The model and the audio source come from the widget's context.
    explicit NowPlayingWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    NowPlayingWidget(const CyberTheme& theme, NowPlaying* model, AudioViz* mic, Defaults& defaults, Clock clock,
                     QWidget* parent = nullptr);
    ~NowPlayingWidget() override;
    // Space and the arrows of its slot drive the player.
    bool usesSlotKeys() const override { return true; }

    // "%d:%02d" of whole seconds, 0 for negative or non-finite values: 3725 reads "62:05".
    static QString t(double seconds);
    // The "idle" setting: 8 when it is no finite number ("," counts as "."), at least 3.
    static double idleSeconds(const WidgetConfig& config);
    // The player verb of a slot key: "space", "left", "right"; none for any other.
    static std::optional<QString> verbForKey(const QString& key);
    // A status text that reports trouble ("denied", "error", "Permission") is shown in the alert colour.
    static bool isTrouble(const QString& status);
    // An outside text (a tag, a player's name) cleaned for a one-line field: line breaks as spaces.
    static QString oneLine(const QString& text);

    bool showEQ() const { return m_showEQ; }
    // One poll tick: refresh the model and, once the idle time has passed, switch to the equaliser.
    void tick();
    // A click on the equaliser, or the pointer entering the panel: the controls come back.
    void wake();
    // The player verb of a transport button, with its refresh 0.3 s later.
    void command(const QString& verb);

    EQView* equaliser() const { return m_eq; }
    QWidget* controlsFace() const { return m_controls; }
    // The audio status line under the equaliser; empty when there is none.
    QString audioStatus() const;
    bool audioStatusOK() const;
    // The message column's text (status or "Nothing playing.") and whether it shows as trouble.
    QString message() const;
    const Poller& poller() const { return *m_poller; }

protected:
    void themeChanged() override;
    void contextChanged() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NowPlayingWidget(const CyberTheme& theme, NowPlaying* model, AudioViz* mic, Defaults* defaults, Clock clock,
                     QWidget* parent);

    class ArtView;
    class Progress;
    class TransportButton;
    class EQLayer;

    void build();
    void watchClicks(QWidget* root);
    static void setElided(QLabel* label, const QString& text);
    static void setTwoLines(QLabel* label, const QString& text);
    void schedule();
    void refresh();
    void refreshEQ();
    void layoutEQ();
    void setShowEQ(bool on);
    void fade(QWidget* in, QWidget* out);
    void syncAudio(bool eq, bool active);
    void releaseAudio();
    // The model and the source to show; each may be none.
    void setSources(NowPlaying* model, AudioViz* mic);
    void touch();
    void onSlotKey(int slot, const QString& key);
    void keyboardMoved(QWidget* old, QWidget* now);
    // The first store seen decides whether the panel opens on the equaliser.
    void readSnapshotOnce();
    QString prefer() const;
    QString snapshot() const;

    QPointer<NowPlaying> m_np;
    QPointer<AudioViz> m_mic;
    Clock m_clock;
    bool m_showEQ;
    bool m_snapshotRead = false;
    QPointer<SlotKeys> m_slotKeys;
    QMetaObject::Connection m_slotKeysWatch;
    QPointer<WindowKeyboard> m_keyboard;
    QMetaObject::Connection m_keyboardWatch;
    double m_lastTouch;
    QUuid m_eqClient;
    bool m_audioWanted = false;

    Poller* m_poller;
    QWidget* m_controls = nullptr;
    ArtView* m_art = nullptr;
    QLabel* m_player = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_artist = nullptr;
    QLabel* m_album = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_trackLines = nullptr;   // title, artist, album and state
    QStackedLayout* m_texts = nullptr; // the track's lines or the message, in one place
    QLabel* m_notice = nullptr;
    QWidget* m_open = nullptr;
    Progress* m_progress = nullptr;
    QList<TransportButton*> m_buttons;
    EQLayer* m_eqLayer = nullptr;
    EQView* m_eq = nullptr;
    QLabel* m_audioStatus = nullptr;
};
