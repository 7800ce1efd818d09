// A seeded random walk through the real window, over every route that may move the user's place or lose a
// typed key: clicks on the terminal and the chat fields, words typed, Return, the drawer toggled, slot
// chords, tab switches (with nothing done, with a command run in the other tab, by a chip click with typing
// at once), the wheel, the scroll bar, scroll keys, copy, presses on the title and status bars, a second
// window and the activation back, the palette. A small model keeps one place per tab group: only work moves
// it (a key or a press in the terminal or a field, a slot chord), and the tab shown shows that place. Every
// typed word is looked for where the model says it lands. The seed is printed at the start of every run;
// QUORTERM_PLACE_WALK_SEED repeats a walk, QUORTERM_PLACE_WALK_STEPS makes it longer (the window manager's
// guard grows with it unless QUORTERM_WM_GUARD_SECONDS is given); `make walk` runs a long one.
#include "PlaceFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/chrome/StatusBar.h"
#include "ui/commands/CommandPalette.h"
#include "ui/tabs/TabChip.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/term/support/ShellTestSupport.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

constexpr int waitMs = 20000;
// Long enough to stay well inside the guard at load 40 on 8 cores.
constexpr int defaultSteps = 40;
// What a step may take at most under load, and what starting the program and its second tab takes: the
// guard a walk of n steps is given.
constexpr int guardSecondsPerStep = 4;
constexpr int guardSecondsToStart = 100;
// How long a step waits for the keyboard to settle where the model says before it types on; the word
// check after decides.
constexpr int settleMs = 5000;

struct PlaceWalk : AppTest::PlaceApp {
    static std::optional<quint32> givenSeed()
    {
        bool ok = false;
        const quint32 given = qEnvironmentVariable("QUORTERM_PLACE_WALK_SEED").toUInt(&ok);
        return ok ? std::optional(given) : std::nullopt;
    }

    static int steps()
    {
        bool ok = false;
        const int given = qEnvironmentVariable("QUORTERM_PLACE_WALK_STEPS").toInt(&ok);
        return ok && given > 0 ? given : defaultSteps;
    }

    static TabChip* chipOf(const QWidget* window, const QUuid& id)
    {
        for (TabChip* chip : window->findChildren<TabChip*>())
            if (chip->isVisible() && chip->item().id == id)
                return chip;
        return nullptr;
    }

    // A person's click on `widget` with the first keys typed right after the release, in one run of
    // xdotool, while the program's loop runs.
    static void clickThenType(const QWidget* widget, const QString& text)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), XdoTool::clickArgs(widget->mapToGlobal(widget->rect().center()))
                                                     << QStringLiteral("type") << QStringLiteral("--delay")
                                                     << QStringLiteral("20") << text);
        if (!xdotool.waitForStarted())
            return;
        TestLoop::waitUntil([&] { return xdotool.state() == QProcess::NotRunning; });
    }

    // The window manager gives the keyboard to `window`, as Alt+Tab or a taskbar does.
    static bool activate(const QWidget* window)
    {
        XdoTool::run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
        return QTest::qWaitForWindowActive(const_cast<QWidget*>(window), TestLoop::windowWaitMs);
    }
};

enum class Where { terminal, irc, grok };

} // namespace

TEST_F(PlaceWalk, EveryWordLandsWhereTheUserWas)
{
    // The seed is chosen and printed by the outer run, and handed to the run under the window manager.
    std::optional<ShellTest::ScopedEnv> seedForChild;
    std::optional<ShellTest::ScopedEnv> guardForChild;
    if (!WindowManagerRun::inChild()) {
        const quint32 chosen = givenSeed().value_or(QRandomGenerator::global()->generate());
        seedForChild.emplace("QUORTERM_PLACE_WALK_SEED", QByteArray::number(chosen));
        std::cout << "[ walk     ] seed " << chosen << " (QUORTERM_PLACE_WALK_SEED), " << steps() << " steps"
                  << std::endl;
        if (!qEnvironmentVariableIsSet("QUORTERM_WM_GUARD_SECONDS"))
            guardForChild.emplace("QUORTERM_WM_GUARD_SECONDS",
                                  QByteArray::number(guardSecondsToStart + guardSecondsPerStep * steps()));
    }
    QUORTERM_UNDER_WINDOW_MANAGER(PlaceWalk, EveryWordLandsWhereTheUserWas)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(fillDrawer(main, {QStringLiteral("irc"), QStringLiteral("grok")}));
    DrawerModel& drawer = app->drawer();
    // Scroll-back for the wheel, the scroll bar and the scroll keys to move through.
    ASSERT_TRUE(AppTest::type(*app->tabs().mainSession(), "seq 1 200"));

    // A second tab, its drawer's fields taking text too.
    TabWindow* second = openByKeys(QStringLiteral("ctrl+shift+t"));
    ASSERT_NE(second, nullptr);
    const std::shared_ptr<TermSession> secondSession = app->tabs().all().last();
    ASSERT_TRUE(processStarted(*secondSession));

    // Tab 0 is the main window's, tab 1 the second's.
    const QWidget* windows[2] = {main, second};
    TermSession* sessions[2] = {app->tabs().mainSession().get(), secondSession.get()};
    const auto field = [&](int tab, Where where) -> QLineEdit* {
        const SlotView* slot = slotIn(windows[tab], where == Where::irc ? 0 : 1);
        return slot ? fieldWithPlaceholder(slot, where == Where::irc ? QStringLiteral("message ")
                                                                     : QStringLiteral("Ask Grok"))
                    : nullptr;
    };
    ASSERT_TRUE(TestLoop::waitUntil(
        [&] { return field(1, Where::irc) && field(1, Where::grok) && field(1, Where::grok)->isEnabled(); }, 60000));
    ASSERT_TRUE(settled(slotIn(second, 1)));
    XdoTool::key(QStringLiteral("ctrl+Prior"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    XdoTool::click(main->terminal());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, waitMs));

    const quint32 walkSeed = *givenSeed();
    QRandomGenerator random(walkSeed);
    // The model: the group's one place; what each tab's prompt and each window's fields hold.
    Where place = Where::terminal;
    QString line[2];
    // IRC's draft belongs to its connection, which every window's panel shows; Grok's to each panel.
    QString text[2][3];
    QStringList done;
    const auto trace = [&] {
        return "seed " + std::to_string(walkSeed) +
               " (QUORTERM_PLACE_WALK_SEED), steps: " + done.join(QStringLiteral(", ")).toStdString() +
               "; the keyboard is on " + focusName();
    };
    // Where typing lands in the tab shown: the place, or the terminal standing in for one the closed drawer
    // hides (typing there makes it the place).
    const auto lands = [&] { return drawer.isOpen() ? place : Where::terminal; };
    // The keyboard settles where the model says; the word check that follows decides.
    const auto settle = [&](int tab) {
        TestLoop::waitUntil(
            [&] {
                if (!windows[tab]->isActiveWindow())
                    return false;
                const Where at = lands();
                const QWidget* holder =
                    at == Where::terminal ? static_cast<QWidget*>(sessions[tab]->view()) : field(tab, at);
                return holder && holder->hasFocus();
            },
            settleMs);
    };
    int words = 0;
    // Types a word in tab `tab` and finds it where the model says.
    const auto typeWord = [&](int tab, bool atOnce = false, const QWidget* chip = nullptr) {
        const Where at = lands();
        place = at;
        const QString word = QStringLiteral("w%1 ").arg(++words);
        done << QStringLiteral("type ") + word.trimmed();
        const QString typed = at == Where::terminal && line[tab].isEmpty() ? QStringLiteral(": ") + word : word;
        if (atOnce)
            clickThenType(chip, typed);
        else
            XdoTool::type(typed);
        if (at == Where::terminal) {
            line[tab] += (line[tab].isEmpty() ? QStringLiteral(": ") : QString()) + word;
            ASSERT_TRUE(TestLoop::waitUntil(
                [&] { return sessions[tab]->view()->bufferText().contains(line[tab].trimmed()); }, waitMs))
                << "tab " << tab << "'s terminal lacks \"" << line[tab].trimmed().toStdString() << "\"; " << trace();
        } else {
            QString& held = text[at == Where::irc ? 0 : tab][int(at)];
            held += word;
            ASSERT_TRUE(TestLoop::waitUntil([&] { return field(tab, at) && field(tab, at)->text() == held; }, waitMs))
                << "tab " << tab << "'s field holds \"" << (field(tab, at) ? field(tab, at)->text().toStdString() : "")
                << "\"; " << trace();
            QLineEdit* into = field(tab, at);
            if (into->text().size() > 60) {
                into->clear();
                held.clear();
            }
        }
    };
    // Return in the terminal of tab `tab`: its line runs.
    const auto runLine = [&](int tab) {
        XdoTool::key(QStringLiteral("Return"));
        place = Where::terminal;
        if (!line[tab].isEmpty()) {
            ASSERT_TRUE(TestLoop::waitUntil([&] { return ranIn(*sessions[tab], line[tab].trimmed()); }, waitMs))
                << trace();
        }
        line[tab].clear();
    };
    const auto toTab = [&](int tab, const char* chord) {
        XdoTool::key(QString::fromLatin1(chord));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return windows[tab]->isActiveWindow(); }, waitMs)) << trace();
    };

    const int total = steps();
    for (int step = 0; step < total; ++step) {
        const bool open = drawer.isOpen();
        const int pick = int(random.bounded(100));
        if (pick < 8) {
            done << QStringLiteral("click terminal");
            XdoTool::click(main->terminal());
            place = Where::terminal;
        } else if (pick < 16 && open) {
            const Where to = random.bounded(2) ? Where::irc : Where::grok;
            done << (to == Where::irc ? QStringLiteral("click IRC") : QStringLiteral("click Grok"));
            ASSERT_NE(field(0, to), nullptr) << trace();
            XdoTool::click(field(0, to));
            // The click put the text cursor where it landed: typing goes on at the end.
            XdoTool::key(QStringLiteral("End"));
            place = to;
        } else if (pick < 42) {
            typeWord(0);
        } else if (pick < 50) {
            if (lands() != Where::terminal)
                continue; // a chat field would send it
            done << QStringLiteral("Return");
            runLine(0);
        } else if (pick < 57) {
            done << QStringLiteral("drawer toggled");
            XdoTool::key(chordOf(ShortcutTable::toggleWidgetDrawer));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return drawer.isOpen() != open; })) << trace();
            if (!open) {
                ASSERT_TRUE(settled(slotIn(main, 1))) << trace();
            }
        } else if (pick < 61) {
            done << QStringLiteral("tab switch and back");
            toTab(1, "ctrl+Next");
            if (!HasFatalFailure())
                toTab(0, "ctrl+Prior");
        } else if (pick < 66) {
            // Work in the other tab's terminal makes the terminal the group's place.
            done << QStringLiteral("a command run in the other tab");
            toTab(1, "ctrl+Next");
            if (HasFatalFailure())
                return;
            XdoTool::click(secondSession->view());
            place = Where::terminal;
            settle(1);
            typeWord(1);
            if (HasFatalFailure())
                return;
            runLine(1);
            if (HasFatalFailure())
                return;
            toTab(0, "ctrl+Prior");
        } else if (pick < 71) {
            // The first keys after a chip click reach the tab the click shows, in its place.
            done << QStringLiteral("chip click, typed at once");
            TabChip* chip = chipOf(main, secondSession->id());
            ASSERT_NE(chip, nullptr) << trace();
            typeWord(1, true, chip);
            if (HasFatalFailure())
                return;
            if (place == Where::terminal) {
                done << QStringLiteral("Return there");
                runLine(1);
                if (HasFatalFailure())
                    return;
            }
            toTab(0, "ctrl+Prior");
        } else if (pick < 75) {
            done << QStringLiteral("the wheel over the terminal");
            const QWidget* view = main->terminal();
            XdoTool::click(view, view->rect().center(), 1 + int(random.bounded(3)), random.bounded(2) ? 4 : 5);
        } else if (pick < 79) {
            done << QStringLiteral("a press on the scroll bar");
            const QScrollBar* bar = main->terminal()->scrollBar();
            XdoTool::click(bar, QPoint(bar->width() / 2, int(random.bounded(bar->height()))));
        } else if (pick < 83) {
            done << QStringLiteral("Shift+PgUp, Shift+PgDn");
            XdoTool::key(QStringLiteral("shift+Prior"));
            XdoTool::key(QStringLiteral("shift+Next"));
        } else if (pick < 86) {
            done << QStringLiteral("Ctrl+Shift+C");
            XdoTool::key(QStringLiteral("ctrl+shift+c"));
        } else if (pick < 91) {
            // The user's explicit move: the slot's field becomes the place, the drawer opening for it.
            const int slot = int(random.bounded(2));
            done << QStringLiteral("Ctrl+Shift+F%1").arg(slot + 1);
            XdoTool::key(QStringLiteral("ctrl+shift+F%1").arg(slot + 1)); // xdotool names function keys in capitals
            ASSERT_TRUE(TestLoop::waitUntil([&] { return drawer.isOpen(); })) << trace();
            if (!open) {
                ASSERT_TRUE(settled(slotIn(main, 1))) << trace();
            }
            place = slot == 0 ? Where::irc : Where::grok;
        } else if (pick < 95) {
            if (random.bounded(2)) {
                done << QStringLiteral("a press on the title bar");
                const QWidget* bar = main->content()->titleBar();
                XdoTool::click(bar, QPoint(bar->width() / 2, bar->height() / 2));
            } else {
                done << QStringLiteral("a press on the status bar");
                auto* bar = qobject_cast<StatusBar*>(main->content()->statusBar());
                ASSERT_NE(bar, nullptr);
                XdoTool::click(bar->shellState());
            }
        } else if (pick < 98) {
            // Activated as by Alt+Tab while the pointer merely rests over the terminal.
            done << QStringLiteral("a second window and back, the pointer over the terminal");
            const qsizetype tabs = app->tabs().all().size();
            ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+n")), nullptr) << trace();
            const QPoint rest = main->terminal()->mapToGlobal(main->terminal()->rect().center());
            XdoTool::run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(rest.x()),
                          QString::number(rest.y())});
            ASSERT_TRUE(activate(main)) << trace();
            while (app->tabs().all().size() > tabs)
                app->tabs().closeTab(app->tabs().all().last()->id());
        } else {
            done << QStringLiteral("palette opened and closed");
            XdoTool::key(chordOf(ShortcutTable::commandPalette));
            CommandPalette* palette = nullptr;
            ASSERT_TRUE(TestLoop::waitUntil([&] { return (palette = shownIn<CommandPalette>(main)) != nullptr; }))
                << trace();
            XdoTool::type(QStringLiteral("zq"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return palette->field()->text() == QStringLiteral("zq"); }, waitMs))
                << trace();
            XdoTool::key(QStringLiteral("Escape"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return !shownIn<CommandPalette>(main); })) << trace();
        }
        if (HasFatalFailure())
            return;
        settle(0);
    }
}
