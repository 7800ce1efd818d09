#pragma once
// What the tests of where the keyboard goes share: the program on zsh with chat panels in its drawer to
// type into, the commands its terminals ran, and the panels shown over a window.
#include "LiveAppFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "ui/app/QuorTermApp.h"
#include "ui/term/TermSession.h"
#include "ui/window/MainWindow.h"

#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>

namespace AppTest {

struct PlaceApp : LiveApp {
    ShellTest::ScopedEnv zsh{"SHELL", "/usr/bin/zsh"};

    void SetUp() override
    {
        if (!hasZsh())
            GTEST_SKIP() << "needs zsh";
    }

    static QString chordOf(const QString& command) { return ShortcutTable::chord(command).toString().toLower(); }

    // A command the session's terminal ran holds `part`.
    static bool ranIn(const TermSession& session, const QString& part)
    {
        for (const CommandRecord& record : session.ctx().tracker().records())
            if (record.command.contains(part))
                return true;
        return false;
    }

    // The session's terminal ran `line` as it stands.
    static bool ranExactly(const TermSession& session, const QString& line)
    {
        for (const CommandRecord& record : session.ctx().tracker().records())
            if (record.command == line)
                return true;
        return false;
    }

    template <typename T> static T* shownIn(const QWidget* window)
    {
        for (T* panel : window->findChildren<T*>())
            if (panel->isVisible())
                return panel;
        return nullptr;
    }

    // The drawer's first slots hold `kinds` in order (IRC aimed at this machine, where no server answers),
    // all shown, the last standing still, and Grok's question field (when Grok is among them) taking
    // questions; false when that never came.
    bool fillDrawer(const MainWindow* main, const QStringList& kinds)
    {
        if (!giveGrokAKey())
            return false;
        DrawerModel& drawer = app->drawer();
        while (drawer.slotCount() < kinds.size())
            drawer.addSlot();
        for (int i = 0; i < kinds.size(); ++i) {
            drawer.set(i, *allWidgetRules().find(kinds[i]));
            if (kinds[i] == u"irc")
                drawer.setConfig(i, {{QStringLiteral("host"), QStringLiteral("127.0.0.1")}});
        }
        const auto shown = [&] {
            for (int i = 0; i < kinds.size(); ++i)
                if (!slotIn(main, i))
                    return false;
            return true;
        };
        if (!TestLoop::waitUntil(shown) || !settled(slotIn(main, int(kinds.size()) - 1)))
            return false;
        const int grok = int(kinds.indexOf(QStringLiteral("grok")));
        return grok < 0 || TestLoop::waitUntil(
                               [&] {
                                   const SlotView* slot = slotIn(main, grok);
                                   QLineEdit* ask =
                                       slot ? fieldWithPlaceholder(slot, QStringLiteral("Ask Grok")) : nullptr;
                                   return ask && ask->isEnabled();
                               },
                               60000);
    }
};

} // namespace AppTest
