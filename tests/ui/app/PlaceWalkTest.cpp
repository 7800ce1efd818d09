// A seeded random walk through the real window: clicks on the terminal and the chat fields, words typed,
// Return, the drawer toggled, tab switches, the palette opened and closed. A small model says where the
// user's place is after each step (where they last typed or clicked; the terminal stands in while the
// place is hidden, and typing there makes it the place), and every typed word is looked for where the
// model says it lands. QUORTERM_PLACE_WALK_SEED repeats a walk; QUORTERM_PLACE_WALK_STEPS makes it longer, with
// QUORTERM_WM_GUARD_SECONDS above the three minutes a run may take.
#include "PlaceFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/commands/CommandPalette.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

constexpr int waitMs = 20000;
constexpr int defaultSteps = 60;

struct PlaceWalk : AppTest::PlaceApp {
    static quint32 seed()
    {
        bool ok = false;
        const quint32 given = qEnvironmentVariable("QUORTERM_PLACE_WALK_SEED").toUInt(&ok);
        return ok ? given : QRandomGenerator::global()->generate();
    }

    static int steps()
    {
        bool ok = false;
        const int given = qEnvironmentVariable("QUORTERM_PLACE_WALK_STEPS").toInt(&ok);
        return ok && given > 0 ? given : defaultSteps;
    }
};

enum class Where { terminal, irc, grok };

} // namespace

TEST_F(PlaceWalk, EveryWordLandsWhereTheUserWas)
{
    QUORTERM_UNDER_WINDOW_MANAGER(PlaceWalk, EveryWordLandsWhereTheUserWas)
    MainWindow* main = launchWithDrawer();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(fillDrawer(main, {QStringLiteral("irc"), QStringLiteral("grok")}));
    DrawerModel& drawer = app->drawer();
    TermSession& session = *app->tabs().mainSession();
    const auto field = [&](Where where) -> QLineEdit* {
        const SlotView* slot = slotIn(main, where == Where::irc ? 0 : 1);
        return slot ? fieldWithPlaceholder(slot, where == Where::irc ? QStringLiteral("message ")
                                                                     : QStringLiteral("Ask Grok"))
                    : nullptr;
    };
    // A second tab to switch to and back from.
    ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
    ASSERT_TRUE(processStarted(*app->tabs().all().last()));
    XdoTool::key(QStringLiteral("ctrl+Prior"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    XdoTool::click(main->terminal());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, waitMs));

    const quint32 walkSeed = seed();
    QRandomGenerator random(walkSeed);
    // The model: the user's place, whether the drawer shows it, what the prompt and the fields hold.
    Where place = Where::terminal;
    QString line;
    QString text[3];
    QStringList done;
    const auto trace = [&] {
        return "seed " + std::to_string(walkSeed) +
               " (QUORTERM_PLACE_WALK_SEED), steps: " + done.join(QStringLiteral(", ")).toStdString() +
               "; the keyboard is on " + focusName();
    };
    int words = 0;
    const int total = steps();
    for (int step = 0; step < total; ++step) {
        const bool open = drawer.isOpen();
        const int pick = int(random.bounded(100));
        if (pick < 12) {
            done << QStringLiteral("click terminal");
            XdoTool::click(main->terminal());
            place = Where::terminal;
        } else if (pick < 24 && open) {
            const Where to = random.bounded(2) ? Where::irc : Where::grok;
            done << (to == Where::irc ? QStringLiteral("click IRC") : QStringLiteral("click Grok"));
            XdoTool::click(field(to));
            // The click put the text cursor where it landed: typing goes on at the end.
            XdoTool::key(QStringLiteral("End"));
            place = to;
        } else if (pick < 60) {
            // Where it lands: the place, or the terminal standing in for a hidden one, which then is the place.
            const Where lands = open ? place : Where::terminal;
            place = lands;
            const QString word = QStringLiteral("w%1 ").arg(++words);
            done << QStringLiteral("type ") + word.trimmed();
            XdoTool::type(lands == Where::terminal && line.isEmpty() ? QStringLiteral(": ") + word : word);
            if (lands == Where::terminal) {
                line += (line.isEmpty() ? QStringLiteral(": ") : QString()) + word;
                ASSERT_TRUE(
                    TestLoop::waitUntil([&] { return session.view()->bufferText().contains(line.trimmed()); }, waitMs))
                    << trace();
            } else {
                QLineEdit* into = field(lands);
                text[int(lands)] += word;
                ASSERT_TRUE(TestLoop::waitUntil([&] { return into->text() == text[int(lands)]; }, waitMs))
                    << "the field holds \"" << into->text().toStdString() << "\"; " << trace();
                if (into->text().size() > 60) {
                    into->clear();
                    text[int(lands)].clear();
                }
            }
        } else if (pick < 70) {
            if (open && place != Where::terminal)
                continue; // a chat field would send it
            done << QStringLiteral("Return");
            XdoTool::key(QStringLiteral("Return"));
            place = Where::terminal;
            if (!line.isEmpty()) {
                ASSERT_TRUE(TestLoop::waitUntil([&] { return ranIn(session, line.trimmed()); }, waitMs)) << trace();
            }
            line.clear();
        } else if (pick < 82) {
            done << QStringLiteral("drawer toggled");
            XdoTool::key(chordOf(ShortcutTable::toggleWidgetDrawer));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return drawer.isOpen() != open; })) << trace();
            if (!open) {
                ASSERT_TRUE(settled(slotIn(main, 1))) << trace();
            }
        } else if (pick < 91) {
            done << QStringLiteral("tab switch and back");
            XdoTool::key(QStringLiteral("ctrl+Next"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isActiveWindow(); }, waitMs)) << trace();
            XdoTool::key(QStringLiteral("ctrl+Prior"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return main->isActiveWindow(); }, waitMs)) << trace();
        } else {
            done << QStringLiteral("palette opened and closed");
            XdoTool::key(chordOf(ShortcutTable::commandPalette));
            CommandPalette* palette = nullptr;
            ASSERT_TRUE(TestLoop::waitUntil([&] {
                for (CommandPalette* p : main->findChildren<CommandPalette*>())
                    if (p->isVisible())
                        palette = p;
                return palette != nullptr;
            })) << trace();
            XdoTool::type(QStringLiteral("zq"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return palette->field()->text() == QStringLiteral("zq"); }, waitMs))
                << trace();
            XdoTool::key(QStringLiteral("Escape"));
            ASSERT_TRUE(TestLoop::waitUntil([&] {
                for (CommandPalette* p : main->findChildren<CommandPalette*>())
                    if (p->isVisible())
                        return false;
                return true;
            })) << trace();
        }
        TestLoop::spin(100);
    }
}
