/*
 * Checks, on plain values with no window or event loop, which combinations of action, target and
 * flags WorkRule::countsAsWork accepts as the user working in a place.
 */
#include "ui/focus/WorkRule.h"

#include <gtest/gtest.h>
#include <string>

// Which events choose the user's place: work does, looking never does.
TEST(WorkRule, OnlyWorkMovesThePlace)
{
    using Action = WorkRule::Action;
    using Target = WorkRule::Target;
    struct Case {
        const char* name;
        // Rows may follow the action and target with two flags: a modifier pressed on its own,
        // then a key the terminal keeps for itself. Rows that omit them take the defaults.
        WorkRule::Event event;
        bool work;
    };
    // A key counts on the three targets tried here unless a flag is set, a press counts on
    // terminal text and fields only, and activation does not count on either target tried.
    const Case cases[] = {
        {"a letter to the shell", {Action::Key, Target::TerminalText}, true},
        {"a history key to the shell", {Action::Key, Target::TerminalText}, true},
        {"a paste into the shell", {Action::Key, Target::TerminalText, false, false}, true},
        {"a scroll key the terminal keeps", {Action::Key, Target::TerminalText, false, true}, false},
        {"a copy the terminal keeps", {Action::Key, Target::TerminalText, false, true}, false},
        {"Shift alone in the terminal", {Action::Key, Target::TerminalText, true, false}, false},
        {"a letter to a field", {Action::Key, Target::Field}, true},
        {"a key to a control tabbed to", {Action::Key, Target::Other}, true},
        {"Ctrl alone in a field", {Action::Key, Target::Field, true, false}, false},
        {"a press on the terminal's text", {Action::Press, Target::TerminalText}, true},
        {"a press on the terminal's scroll bar", {Action::Press, Target::TerminalScrollBar}, false},
        {"a press on a field", {Action::Press, Target::Field}, true},
        {"a press on a chip, a bar or a frame", {Action::Press, Target::Other}, false},
        {"the window activated over the terminal", {Action::Activation, Target::TerminalText}, false},
        {"the window activated over a field", {Action::Activation, Target::Field}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkRule::countsAsWork(c.event), c.work) << c.name;
}
