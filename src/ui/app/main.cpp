#include "core/app/UpdaterCenter.h"
#include "platform/BuildIdentity.h"
#include "platform/LogHandler.h"
#include "ui/app/MainWindow.h"
#include "ui/app/QuorTermApp.h"
#include "ui/app/UpdateAlert.h"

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorTerm"));
    QApplication::setOrganizationName(QStringLiteral("QuorTerm"));
    QApplication::setApplicationVersion(QStringLiteral(QUORTERM_VERSION));

    // Created with the program; with automatic checks on, it schedules the first one.
    QuorTermApp::hooks().startUpdater = [] { UpdaterCenter::shared(); };
    QuorTermApp quor({.applicationID = BuildIdentity::applicationId()});
    if (quor.alreadyRunning())
        return 0; // the running copy shows its window
    quor.launch();
    // The one-time question the update note promises (none in a build without an update key).
    UpdateAlert::askAboutAutomaticChecksOnce(UpdaterCenter::shared(), quor.mainWindow());
    return app.exec();
}
