/*
 * Opens a link through a replaceable handler and shows a file by an asynchronous D-Bus call to the
 * file manager. With no bus connection the containing folder is opened at once; if the call fails,
 * the reply callback opens it later through the same handler.
 */
#include "core/shell/DesktopLinkOpener.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

QUrl folderOf(const QUrl& file)
{
    // Cleaning drops a trailing slash, so "/a/b/" gives the parent "/a"; uncleaned, path() would
    // return "/a/b" itself.
    return QUrl::fromLocalFile(QFileInfo(QDir::cleanPath(file.toLocalFile())).path());
}

} // namespace

DesktopLinkOpener::DesktopLinkOpener(QDBusConnection bus, QString service, UrlHandler openUrl)
    : m_bus(std::move(bus)), m_service(std::move(service)), m_openUrl(std::move(openUrl))
{
    if (!m_openUrl)
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool DesktopLinkOpener::open(const QUrl& url)
{
    return url.isValid() && m_openUrl(url);
}

bool DesktopLinkOpener::reveal(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    if (!m_bus.isConnected())
        return openFolder(url);

    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    // Never block the window on a file manager that is slow to start.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    // The callback holds copies of the handler and the URL, not this object, so the opener may be
    // gone when the reply comes.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openUrl = m_openUrl, url](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             qInfo("QuorTerm: reveal — file manager unavailable (%s); opening the folder",
                                   qPrintable(finished->error().name()));
                             openUrl(folderOf(url));
                         }
                         // The watcher has no parent and is still emitting its signal, so it is
                         // deleted later from the event loop.
                         finished->deleteLater();
                     });
    return true;
}

bool DesktopLinkOpener::openFolder(const QUrl& file) const
{
    return m_openUrl(folderOf(file));
}
