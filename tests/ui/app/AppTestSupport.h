#pragma once
// What the window tests share: one QApplication, the shared models a window needs, and typing into a
// session's shell until the integration reports the command's end.
#include "core/app/UpdaterCenter.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/ScreenLockMonitor.h"
#include "core/drawer/ScreenLockState.h"
#include "core/shell/SessionContext.h"
#include "core/system/Clipboard.h"
#include "core/system/ClipboardWatcher.h"
#include "core/term/RenderSettings.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "platform/PlatformServices.h"
#include "support/AllWidgetKinds.h"
#include "support/TestLoop.h"
#include "support/TestSessionLog.h"
#include "ui/app/AppComposition.h"
#include "ui/app/AppTerminalParts.h"
#include "ui/app/QuorTermApp.h"
#include "ui/app/ThemeFollower.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/intro/JackInController.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/term/support/ShellTestSupport.h"
#include "ui/window/WindowContext.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace AppTest {

// Settings and data folders of the test's own. Tests of one run share a home folder, and a setting one
// stores (Idle-Zero, the prompt style) or an integration folder one rewrites would reach the others.
// The first member of a fixture, so it is in place before anything reads a folder.
struct PrivateFolders {
    QTemporaryDir root;
    ShellTest::ScopedEnv config{"XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8()};
    ShellTest::ScopedEnv data{"XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8()};
    QString dataPath() const { return root.filePath(QStringLiteral("data")); }
};

// An application that starts in folders and settings of its own, with no single-instance channel, no
// tray, no network-links ticks and a keyring sweep that only counts its runs.
struct LaunchFixture : ::testing::Test {
    PrivateFolders folders;
    ShellTest::ScopedEnv shell{"SHELL", "/bin/sh"};
    QTemporaryDir settingsDir;
    Defaults settings{settingsDir.filePath(QStringLiteral("settings.json"))};
    std::atomic<int> sweeps{0};

    QuorTermApp::Options options()
    {
        QuorTermApp::Options o;
        o.applicationID = QStringLiteral("studio.zelvane.QuorTerm.dev");
        o.defaults = &settings;
        o.singleInstance = false;
        o.trayIcon = false;
        o.keychainSweep = [this] {
            ++sweeps;
            return KeychainMigration::Report{true, {}, {}};
        };
        o.netLinksTick = [] {};
        return o;
    }
};

// The models the application would make, on the test's throwaway settings, and a window context on
// them: the program's terminal parts, no platform services (never locked), a session log with no
// focused tab, an updater without a feed, no parts around the pane. The key window is the window
// system's unless the test hands its own stand-in.
struct Models {
    Models() : activeWindow(systemWindow) {}
    explicit Models(ActiveWindow& standIn) : activeWindow(standIn) {}
    Models(const Models&) = delete;
    Models& operator=(const Models&) = delete;

    ActiveWindow systemWindow;
    ActiveWindow& activeWindow;
    QTemporaryDir settingsDir;
    Defaults settings{settingsDir.filePath(QStringLiteral("settings.json"))};
    TabCenter tabs{settings, activeWindow}; // with a main session of its own
    ThemeLibrary library;
    Favorites favorites{settings};
    ThemeStore themes{settings, library.catalog()};
    DrawerModel drawer{settings, allWidgetRules()};
    ThemeFollower follower{themes, library, tabs};
    PlatformServices platform;
    ScreenLockMonitor lockMonitor{nullptr};
    ScreenLockState screenLock{lockMonitor};
    RenderSettings render{settings};
    JackInController intro{settings};
    TestSessionLog log{settings};
    UpdaterCenter updater{UpdateFeed::Config{}, settings};
    Clipboard clipboard{QGuiApplication::clipboard()};
    AppTerminalParts terminal{library.catalog(), settings, render, intro, tabs, log.log, log.opener, clipboard};

    WindowContext context(DrawerModel* otherDrawer = nullptr)
    {
        return {themes,   library,    favorites, otherDrawer ? *otherDrawer : drawer,
                settings, screenLock, tabs,      activeWindow,
                platform, terminal,   render,    log.log,
                updater};
    }

    // A window's keyboard keeper, owned by the root view it is handed to.
    WindowKeyboard& keeper() { return *new WindowKeyboard(activeWindow); }
};

inline bool hasZsh()
{
    return QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable();
}

// Puts each of `copies` on the clipboard in turn and waits until the clipboard widgets' history (the one
// of `clipboard`, the application's) holds it.
inline bool addToClipboardHistory(Clipboard& clipboard, const QStringList& copies)
{
    ClipboardWatcher& history = clipboard.history();
    for (const QString& copy : copies) {
        QGuiApplication::clipboard()->setText(copy);
        if (!TestLoop::waitUntil([&] { return history.items().contains(copy); }))
            return false;
    }
    return true;
}

// Types a command line and waits until the shell reports that it ended.
inline bool type(TermSession& session, const QByteArray& line, int timeoutMs = 20000)
{
    const qsizetype before = session.ctx().tracker().records().size();
    session.view()->sendInput(line + "\r");
    return TestLoop::waitUntil([&] { return session.ctx().tracker().records().size() > before; }, timeoutMs);
}

} // namespace AppTest
