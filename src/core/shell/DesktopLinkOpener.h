#pragma once
// Opens links through the desktop (xdg-open behind QDesktopServices) and reveals files through the
// freedesktop file-manager interface, falling back to opening the containing folder when no file manager
// answers on the session bus.
#include "core/shell/LinkOpener.h"

#include <QDBusConnection>
#include <QString>
#include <functional>

class DesktopLinkOpener : public LinkOpener {
public:
    using UrlHandler = std::function<bool(const QUrl&)>;

    static inline const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

    // The bus, the service name and the URL handler are open for tests; the defaults are the session
    // bus, the freedesktop file manager and QDesktopServices::openUrl.
    explicit DesktopLinkOpener(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QString service = fileManagerService, UrlHandler openUrl = {});

    bool open(const QUrl& url) override;
    // Asks the file manager asynchronously; the folder is opened instead if the call fails. True when
    // either was started.
    bool reveal(const QUrl& url) override;

private:
    bool openFolder(const QUrl& file) const;

    QDBusConnection m_bus;
    QString m_service;
    UrlHandler m_openUrl;
};
