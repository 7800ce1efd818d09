/*
 * Relays the feed checker's state and results to the rest of the program as properties and
 * signals. User actions go down to the checker; its reports come back through the connections made
 * in the constructor and end in three setters that store a value and then announce it. A result
 * updates the download page before the status, so whoever reacts to the status signal reads a page
 * that belongs to it.
 */
#include "core/app/UpdaterCenter.h"

#include "platform/Defaults.h"

UpdaterCenter::UpdaterCenter(const UpdateFeed::Config& config, Defaults& defaults, QObject* parent) : QObject(parent)
{
    // Leaving here keeps the controller null and both mirrored properties false, and the action
    // methods test for that.
    if (!config.valid()) {
        qInfo().noquote() << "QuorTerm updater: no update feed or key in this build; update checks are off";
        return;
    }
    // This object is the checker's parent and so deletes it; the guarded pointer only observes it
    // and turns null if the checker goes first.
    m_controller = new UpdateFeedChecker(config, defaults, this);
    UpdateFeedChecker* c = m_controller;
    connect(c, &UpdateFeedChecker::canCheckForUpdatesChanged, this, &UpdaterCenter::setCanCheck);
    connect(c, &UpdateFeedChecker::automaticallyChecksForUpdatesChanged, this, &UpdaterCenter::setAutoChecksValue);
    connect(c, &UpdateFeedChecker::noUpdateFound, this, &UpdaterCenter::didNotFindUpdate);
    connect(c, &UpdateFeedChecker::validUpdateFound, this, &UpdaterCenter::didFindValidUpdate);
    connect(c, &UpdateFeedChecker::aborted, this, &UpdaterCenter::didAbortWithError);
    // Background checks end without this signal, so only a check the user asked for is announced
    // as finished.
    connect(c, &UpdateFeedChecker::checkFinished, this, [this](bool userInitiated) {
        if (userInitiated)
            emit userCheckFinished();
    });
    // The current values at once, as the observations would deliver them.
    setCanCheck(c->canCheckForUpdates());
    setAutoChecksValue(c->automaticallyChecksForUpdates());
}

void UpdaterCenter::checkForUpdates()
{
    // Uses the mirrored flag, so a request made while the checker reports itself busy is dropped,
    // not queued.
    if (m_canCheck && m_controller)
        m_controller->checkForUpdates();
}

void UpdaterCenter::setAutoChecks(bool on)
{
    if (!m_controller)
        return;
    m_controller->setAutomaticallyChecksForUpdates(on);
    // Reads the value back instead of assuming the request took effect. If the checker's change
    // signal has already delivered it, the setter sees an equal value and emits nothing.
    setAutoChecksValue(m_controller->automaticallyChecksForUpdates());
}

void UpdaterCenter::didNotFindUpdate()
{
    m_downloadPage.reset();
    setStatus({upToDateText, true});
}

void UpdaterCenter::didFindValidUpdate(const UpdateFeed::Item& item)
{
    const QUrl page(item.link);
    // Only a web page is offered to the desktop to open.
    if (page.isValid() && (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http")))
        m_downloadPage = page;
    else
        m_downloadPage.reset();
    // Marked ok because the check itself worked; this holds even when the item's link was refused
    // above and there is no page to offer.
    setStatus({updateAvailablePrefix + item.displayVersion, true});
}

void UpdaterCenter::didAbortWithError(const UpdateFeedChecker::Error& error)
{
    if (error.domain == UpdateFeedChecker::errorDomain && error.code == UpdateFeedChecker::noUpdateError)
        return; // accompanies didNotFindUpdate; "Up to date" stands
    // A page found by an earlier check is dropped too, so it never stands beside an error.
    m_downloadPage.reset();
    // A feed that fails its signature was reached and tampered with or mis-signed: say so rather than
    // blame the network.
    if (error.domain == UpdateFeedChecker::errorDomain && error.code == UpdateFeedChecker::badSignatureError)
        setStatus({badSignatureText, false});
    else
        setStatus({unreachableText, false});
}

QString UpdaterCenter::updateNote()
{
    return QStringLiteral("When automatic checks are on, QuorTerm looks for a newer version on zelvane.studio about "
                          "once a day, and whenever you choose \"Check for Updates…\". A check sends only QuorTerm's "
                          "version number (besides the network address any website sees): nothing from your "
                          "terminal and no usage data.");
}

void UpdaterCenter::setCanCheck(bool value)
{
    // Only a real change is announced, so repeated reports of the same value cost the listeners
    // nothing.
    if (value == m_canCheck)
        return;
    m_canCheck = value;
    emit canCheckChanged();
}

void UpdaterCenter::setAutoChecksValue(bool value)
{
    if (value == m_autoChecks)
        return;
    m_autoChecks = value;
    emit autoChecksChanged();
}

void UpdaterCenter::setStatus(const Status& status)
{
    // Has no equality test, unlike the two setters above: a second check with the same outcome is
    // announced again.
    m_status = status;
    emit statusChanged();
}
