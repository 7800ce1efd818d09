/*
 * Downloads the feed, judges its newest item and reports the outcome through signals.
 * checkForUpdates() and checkIfDue() both lead to start(), which sends the request; finish() then
 * runs the body through the UpdateFeed rules and ends with checkFinished. m_body and
 * m_userInitiated hold the state of a single check, which is why both callers ask
 * canCheckForUpdates() before start(). The setting and the time of the last check live in
 * Defaults, so they outlast the object.
 */
#include "platform/UpdateFeedChecker.h"

#include "platform/Defaults.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

UpdateFeedChecker::UpdateFeedChecker(UpdateFeed::Config config, Defaults& defaults, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_defaults(defaults), m_network(new QNetworkAccessManager(this))
{
    // Hourly look at whether a day has passed, so a laptop that slept through the due time catches up.
    m_schedule.setInterval(60 * 60 * 1000);
    connect(&m_schedule, &QTimer::timeout, this, &UpdateFeedChecker::checkIfDue);
    reschedule();
    // The repeating timer first fires after an hour, so a program closed sooner would never check
    // without this early look. checkIfDue() tests the setting again, as it may change within the
    // 30 seconds.
    if (m_schedule.isActive())
        QTimer::singleShot(30 * 1000, this, &UpdateFeedChecker::checkIfDue);
}

void UpdateFeedChecker::reschedule()
{
    // No timer at all while automatic checks are off (the default) or the build cannot check.
    if (automaticallyChecksForUpdates() && canCheckForUpdates())
        m_schedule.start();
    else
        m_schedule.stop();
}

UpdateFeedChecker::~UpdateFeedChecker()
{
    // abort() emits finished at once. Disconnecting first keeps finish() from running on an object
    // that is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool UpdateFeedChecker::automaticallyChecksForUpdates() const
{
    return m_defaults.boolValue(automaticChecksKey);
}

bool UpdateFeedChecker::automaticChecksChosen() const
{
    return m_defaults.contains(automaticChecksKey);
}

void UpdateFeedChecker::setAutomaticallyChecksForUpdates(bool on)
{
    // An unchanged value is still stored when none was stored before, so that
    // automaticChecksChosen() turns true once the user has said no.
    if (on == automaticallyChecksForUpdates() && m_defaults.contains(automaticChecksKey))
        return;
    m_defaults.set(automaticChecksKey, on);
    reschedule();
    emit automaticallyChecksForUpdatesChanged(on);
}

void UpdateFeedChecker::checkForUpdates()
{
    if (canCheckForUpdates())
        start(true);
}

void UpdateFeedChecker::checkIfDue()
{
    if (!automaticallyChecksForUpdates() || !canCheckForUpdates())
        return;
    const qint64 last = m_defaults.integer(lastCheckKey);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A time of 0 means no check so far. The last test handles a clock that was set back: with
    // last 1000 and now 900 the difference of -100 is below the interval and would block checks
    // until the clock caught up.
    if (last > 0 && now - last < checkIntervalSeconds && now >= last)
        return;
    start(false);
}

void UpdateFeedChecker::start(bool userInitiated)
{
    m_userInitiated = userInitiated;
    m_body.clear();
    QNetworkRequest request(m_config.feedURL);
    // The only thing a check tells the server about us.
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("QuorTerm/") + m_config.currentVersion);
    request.setTransferTimeout(30 * 1000);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!m_config.extraCertificates.isEmpty()) {
        // Starts from the default configuration so that the extra certificates add to the system's
        // authorities and do not replace them.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_config.extraCertificates);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    // Enforces the size limit during the download, not after it. The abort leads to finish(),
    // which sees the oversized body and names the cause.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_body += reply->readAll();
        if (m_body.size() > maxFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    emit canCheckForUpdatesChanged(false);
}

void UpdateFeedChecker::finish(QNetworkReply* reply)
{
    // This runs inside one of the reply's own signals, so deleting it directly would pull it from
    // under its caller.
    reply->deleteLater();
    m_body += reply->readAll();
    m_reply = nullptr;
    const bool user = m_userInitiated;
    // Stored before the outcome is known, so a failed check also waits out the full interval
    // before the next automatic one.
    m_defaults.set(lastCheckKey, QDateTime::currentSecsSinceEpoch());
    emit canCheckForUpdatesChanged(true);

    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Comes before the network test because the abort for size sets a reply error too, which would
    // hide the real reason.
    if (m_body.size() > maxFeedBytes) {
        fail(invalidFeedError, QStringLiteral("the update feed is too large"));
    } else if (reply->error() != QNetworkReply::NoError || httpStatus != 200) {
        fail(networkError, reply->errorString());
    } else if (const auto items = UpdateFeed::parse(m_body); !items) {
        fail(invalidFeedError, QStringLiteral("the update feed is not an appcast"));
    } else if (const auto item = UpdateFeed::newest(*items); !item) {
        emit noUpdateFound();
        emit aborted({errorDomain, noUpdateError, QStringLiteral("no update")});
    } else if (!UpdateFeed::verify(UpdateFeed::signedMessage(*item), item->signature, m_config.publicKey)) {
        fail(badSignatureError, QStringLiteral("the update's signature does not verify"));
    } else if (UpdateFeed::compareVersions(item->version, m_config.currentVersion) <= 0) {
        // Comes after the signature test, so a feed whose newest item is badly signed is reported
        // as such even when that item is no newer. An equal version counts as no update.
        emit noUpdateFound();
        emit aborted({errorDomain, noUpdateError, QStringLiteral("no update")});
    } else {
        emit validUpdateFound(*item);
    }
    m_body.clear();
    emit checkFinished(user);
}

// Reports but does not end the check: finish() goes on to clear the body and emit checkFinished.
// The "no update" outcome emits `aborted` directly and so logs no warning.
void UpdateFeedChecker::fail(int code, const QString& message)
{
    qWarning().noquote() << "QuorTerm updater:" << message;
    emit aborted({errorDomain, code, message});
}
