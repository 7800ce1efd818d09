#include "core/app/CommandLine.h"
#include "core/app/UpdaterCenter.h"
#include "core/theme/ThemeStore.h"
#include "platform/BuildIdentity.h"
#include "platform/Defaults.h"
#include "platform/LogHandler.h"
#include "platform/PlatformServices.h"
#include "ui/app/QuitSignals.h"
#include "ui/app/QuorTermApp.h"
#include "ui/help/UpdateAlert.h"
#include "ui/render/GlSupport.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("QuorTerm"));
    QCoreApplication::setOrganizationName(QStringLiteral("QuorTerm"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORTERM_VERSION));
}

// Help, version and mistakes end the program here: the exit code, or none to go on.
std::optional<int> answer(const CommandLine::Parsed& parsed)
{
    using Action = CommandLine::Parsed::Action;
    switch (parsed.action) {
    case Action::Run:
        return std::nullopt;
    case Action::Help:
        std::fputs(qPrintable(parsed.message), stdout);
        return 0;
    case Action::Version:
        std::printf("QuorTerm %s\n", QUORTERM_VERSION);
        return 0;
    case Action::Error:
        std::fprintf(stderr, "quorterm: %s\nTry 'quorterm --help'.\n", qPrintable(parsed.message));
        return 2;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A command runs with the caller's environment, as it was before anything here added to it.
    const QStringList callerEnvironment = QProcessEnvironment::systemEnvironment().toStringList();
    // Without this check Qt aborts with a plugin error that tells a newcomer nothing. --help and
    // --version answer without a display.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        QCoreApplication core(argc, argv);
        nameApplication();
        const CommandLine::Parsed parsed = CommandLine::parse(core.arguments(), QDir::currentPath());
        if (parsed.action != CommandLine::Parsed::Action::Run)
            return *answer(parsed);
        std::fprintf(stderr, "QuorTerm needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set.\n");
        return 1;
    }
    LogHandler::install();

    // Docks and task bars match windows to the desktop entry by this name: the Wayland app id, and on X11
    // the instance part of WM_CLASS, which Qt reads from RESOURCE_NAME when it makes the first window.
    const QString appID = BuildIdentity::applicationId();
    QGuiApplication::setDesktopFileName(appID);
    const bool ownResourceName = !qEnvironmentVariableIsSet("RESOURCE_NAME");
    if (ownResourceName)
        qputenv("RESOURCE_NAME", appID.toUtf8());

    // The toolkit reads only the options: a command's own -display or -style stays the command's.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const qsizetype commandStart = CommandLine::commandStart(given);
    int toolkitArgc = int(commandStart);
    // Every tab's GL surface in one share group, so what they have in common can be shared. The group's
    // context is made at start-up, so only where the GPU renderer can run: loading a software
    // rasteriser for nothing keeps some 50 MiB resident.
    if (GlSupport::hasRenderNode() || GlSupport::softwareGlAllowed())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(toolkitArgc, argv);
    nameApplication();
    CommandLine::Parsed parsed = CommandLine::parse(app.arguments() + given.mid(commandStart), QDir::currentPath());
    if (const std::optional<int> code = answer(parsed))
        return *code;
    if (!parsed.launch.command.isEmpty())
        parsed.launch.environment = callerEnvironment;

    // SIGTERM and SIGHUP end the run as Quit does, without asking: the windows, shells and tools go with it.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, [](int sig) {
        qInfo("QuorTerm: signal %d; quitting", sig);
        QCoreApplication::exit(0);
    });

    // The settings and the desktop's services, made once here and handed down. The updater is made at
    // its start-up step; with automatic checks on, it schedules the first one.
    Defaults settings(Defaults::userFile());
    QuorTermApp quor({.applicationID = appID,
                      .defaults = &settings,
                      .launch = parsed.launch,
                      .platform = PlatformServices::system(&app),
                      .updateFeed = &UpdateFeed::buildConfig});
    // The icon is for the task bar and the window switcher: finding it and loading its picture's renderer
    // wait until the first frame is on screen.
    QObject::connect(
        &quor, &QuorTermApp::firstFrameShown, &app,
        [] {
            QApplication::setWindowIcon(
                QIcon::fromTheme(BuildIdentity::releaseApplicationId, QIcon(QStringLiteral(":/app/quorterm.svg"))));
        },
        Qt::SingleShotConnection);
    if (quor.alreadyRunning())
        return 0; // the running copy shows its window, or opens the one asked for
    quor.launch();
    // The first window exists now; nothing started later (a widget's command) should inherit the name.
    if (ownResourceName)
        qunsetenv("RESOURCE_NAME");
    // The one-time question the update note promises (none in a build without an update key).
    const CyberTheme theme = quor.themes().theme();
    UpdateAlert::askAboutAutomaticChecksOnce(quor.updater(), quor.mainWindow(), &theme);
    return app.exec();
}
