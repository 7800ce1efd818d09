#include "core/shell/AppIdentity.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "platform/BuildIdentity.h"
#include "platform/LogHandler.h"
#include "ui/app/MainWindow.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Without this check Qt aborts with a plugin error that tells a newcomer nothing.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "QuorTerm needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set.\n");
        return 1;
    }
    LogHandler::install();
    // Before anything reads a folder or a secret: a development build keeps its own.
    AppIdentity::configure(BuildIdentity::applicationId());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorTerm"));
    QApplication::setOrganizationName(QStringLiteral("QuorTerm"));
    QApplication::setApplicationVersion(QStringLiteral(QUORTERM_VERSION));

    // The user's theme folder is read and watched from the start; a reload redraws what shows a theme.
    ThemeStore themes;
    ThemeLibrary::shared().start();
    QObject::connect(&ThemeLibrary::shared(), &ThemeLibrary::revisionChanged, &themes, &ThemeStore::bumpRevision);

    MainWindow window(&themes);
    window.show();
    return app.exec();
}
