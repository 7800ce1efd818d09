#pragma once
// Our small updater: it downloads the appcast over HTTPS, checks the newest item's signature and
// compares versions. It only reports; it never downloads or installs a release (a packaged install is
// updated by its package manager, anything else from the download page).
//
// After every check it reports like the update frameworks it stands in for: exactly one of
// noUpdateFound (followed by aborted with the no-update code), validUpdateFound, or aborted.
// Automatic checks are off until the user turns them on; then a check runs about once a day.
#include "platform/UpdateFeed.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Defaults;
class QNetworkAccessManager;
#include <QNetworkReply>

class UpdateFeedChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    static inline const QString errorDomain = QStringLiteral("QuorTermUpdate");
    enum ErrorCode {
        noUpdateError = 1001,
        networkError = 1002,
        invalidFeedError = 1003,
        badSignatureError = 1004,
    };
    struct Error {
        QString domain;
        int code = 0;
        QString message;
    };

    // Settings keys: whether automatic checks are on, and when the last check ended (seconds since
    // the epoch).
    static inline const QString automaticChecksKey = QStringLiteral("updateAutomaticChecks");
    static inline const QString lastCheckKey = QStringLiteral("updateLastCheckTime");
    static constexpr int checkIntervalSeconds = 24 * 60 * 60;
    static constexpr qint64 maxFeedBytes = 1 << 20;

    // The config must be valid(); callers make no checker otherwise.
    UpdateFeedChecker(UpdateFeed::Config config, Defaults& defaults, QObject* parent = nullptr);
    ~UpdateFeedChecker() override;

    bool canCheckForUpdates() const { return !m_reply; }
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    // Whether the user has answered (or set) automatic checks yet.
    bool automaticChecksChosen() const;

    // The user asked: checks now unless a check is running.
    void checkForUpdates();
    // A background check when automatic checks are on and the last one is a day old.
    void checkIfDue();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyChecksForUpdatesChanged(bool on);
    void noUpdateFound();
    void validUpdateFound(const UpdateFeed::Item& item);
    void aborted(const UpdateFeedChecker::Error& error);
    // After the reports of a check; `userInitiated` tells the user's checks from background ones.
    void checkFinished(bool userInitiated);

private:
    void reschedule();
    void start(bool userInitiated);
    void finish(QNetworkReply* reply);
    void fail(int code, const QString& message);

    UpdateFeed::Config m_config;
    Defaults& m_defaults;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_userInitiated = false;
    QTimer m_schedule;
};
