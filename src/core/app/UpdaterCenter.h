#pragma once
// The program's side of the updater: it starts the feed checker at launch, mirrors the checker's two
// properties for the menu and the settings, and keeps a one-line status of the last check in this run.
// The application owns the one instance; main thread only.
#include "platform/UpdateFeed.h"
#include "platform/UpdateFeedChecker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class Defaults;

class UpdaterCenter : public QObject {
    Q_OBJECT
public:
    struct Status {
        QString text;
        bool ok = false;
        bool operator==(const Status&) const = default;
    };

    static inline const QString upToDateText = QStringLiteral("● Up to date");
    static inline const QString updateAvailablePrefix = QStringLiteral("● Update available: ");
    static inline const QString unreachableText =
        QStringLiteral("● Couldn't reach the update server — will try again later");
    static inline const QString badSignatureText = QStringLiteral("● Update rejected: bad signature");

    // Without a valid feed address and key it has no controller and every action does nothing.
    explicit UpdaterCenter(const UpdateFeed::Config& config, Defaults& defaults, QObject* parent = nullptr);

    UpdateFeedChecker* controller() const { return m_controller; }
    bool canCheck() const { return m_canCheck; }
    bool autoChecks() const { return m_autoChecks; }
    std::optional<Status> status() const { return m_status; }
    // The download page of the update the last check found, when it gave one.
    std::optional<QUrl> downloadPage() const { return m_downloadPage; }

    // The user-initiated check of the menu item and the settings button: does nothing while a check
    // runs or without a controller.
    void checkForUpdates();
    // Sets the checker's automatic checks and shows the value it then reports.
    void setAutoChecks(bool on);

    // The checker's reports.
    void didNotFindUpdate();
    void didFindValidUpdate(const UpdateFeed::Item& item);
    void didAbortWithError(const UpdateFeedChecker::Error& error);

    // What an update check contacts and sends; it also ends the About box's credits.
    static QString updateNote();

signals:
    void canCheckChanged();
    void autoChecksChanged();
    void statusChanged();
    // A check the user asked for has ended and its status is set.
    void userCheckFinished();

private:
    void setCanCheck(bool value);
    void setAutoChecksValue(bool value);
    void setStatus(const Status& status);

    QPointer<UpdateFeedChecker> m_controller;
    bool m_canCheck = false;
    bool m_autoChecks = false;
    std::optional<Status> m_status;
    std::optional<QUrl> m_downloadPage;
};
