/*
 * Checks the parts of ShellSetup that decide what a new shell finds in its environment. The token,
 * scrub and merge tests need no fixture, as they call static functions on plain lists. A merge
 * scrubs the base list, drops its COLORTERM if the integration brings one, and then appends
 * TERM_PROGRAM and the integration entries. The last test covers the stored switch for the
 * integration.
 */
#include "core/term/ShellSetup.h"

#include "ShellSetupFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The terminal component's default list with every optional variable set.
const QStringList componentDefaults{
    "TERM=xterm-256color",
    "COLORTERM=truecolor",
    "LANG=en_US.UTF-8",
    "LOGNAME=ana",
    "USER=ana",
    "DISPLAY=:0",
    "LC_CTYPE=C.UTF-8",
    "HOME=/home/ana",
    "WAYLAND_DISPLAY=wayland-0",
    "XDG_RUNTIME_DIR=/run/user/1000",
    "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
    "SSH_AUTH_SOCK=/run/user/1000/keyring/ssh",
};

// The order matters: the merge must append these entries unchanged, with COLORTERM last.
const QStringList integrationList{
    "ZDOTDIR=/d/QuorTerm/zsh",
    "QUORTERM_ORIG_ZDOTDIR=/home/ana",
    "QUORTERM_ZDOTDIR=/d/QuorTerm/zsh",
    "QUORTERM_SHIM_DEPTH=0",
    "QUORTERM_INTEGRATION=1",
    "QUORTERM_TOKEN=0123456789ABCDEF0123456789ABCDEF",
    "QUORTERM_STATE_DIR=/d/QuorTerm/state",
    "QUORTERM_HOSTNAME=box",
    "QUORTERM_PROMPT=neon-tokyo",
    "QUORTERM_PROMPT_STYLE=a",
    "QUORTERM_SSH_SHARE=1",
    "QUORTERM_NERD=0",
    "COLORTERM=truecolor",
};

// Works on a copy, so the shared lists above stay as they are. Only entries equal to the whole
// text are removed.
QStringList without(QStringList list, const QString& entry)
{
    list.removeAll(entry);
    return list;
}

} // namespace

TEST(ShellSetup, TokenIs32UpperCaseHexDigits)
{
    static const QRegularExpression format(QStringLiteral("^[0-9A-F]{32}$"));
    EXPECT_TRUE(format.match(ShellSetup::token()).hasMatch()) << ShellSetup::token().toStdString();
}

// The token has to stay the same for the life of the process, whichever thread asks for it.
TEST(ShellSetup, TokenIsMadeOncePerProcess)
{
    const QString first = ShellSetup::token();
    // Sized before the threads start, so each one writes to its own slot and the vector never
    // moves its elements.
    std::vector<QString> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = ShellSetup::token(); });
    // The slots may be read only after the joins, which make the threads' writes visible here.
    for (auto& thread : threads)
        thread.join();
    for (const QString& token : seen)
        EXPECT_EQ(token, first);
    // Equal addresses show that callers get a reference to one stored string, not a copy each
    // time.
    EXPECT_EQ(&ShellSetup::token(), &ShellSetup::token());
}

// The name is the text before the first "=", compared with case. ZDOTDIR must match in full and
// QUORTERM_ as a prefix, so "QUORTERM_=" goes but "QUORTERMX=1" stays. "A=QUORTERM_X=1" is a
// variable named A and stays, and an entry without "=" has no name to match.
TEST(ShellSetup, ScrubDropsZdotdirAndOurVariablesOnly)
{
    struct Case {
        const char* name;
        QStringList entries;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"nothing to drop", {"A=1", "B=2"}, {"A=1", "B=2"}},
        {"ZDOTDIR and QUORTERM_ names",
         {"A=1", "ZDOTDIR=/x/zsh", "QUORTERM_TOKEN=old", "B=2", "QUORTERM_=", "QUORTERM_ORIG_ZDOTDIR=/home/u"},
         {"A=1", "B=2"}},
        {"names only alike stay",
         {"ZDOTDIR2=/x", "XZDOTDIR=/x", "QUORTERMX=1", "quorterm_token=lower", "zdotdir=/x"},
         {"ZDOTDIR2=/x", "XZDOTDIR=/x", "QUORTERMX=1", "quorterm_token=lower", "zdotdir=/x"}},
        {"entries without = stay, in order",
         {"ZDOTDIR", "QUORTERM_TOKEN", "A=1"},
         {"ZDOTDIR", "QUORTERM_TOKEN", "A=1"}},
        {"the name ends at the first =",
         {"ZDOTDIR==x", "A=QUORTERM_X=1", "=QUORTERM_X"},
         {"A=QUORTERM_X=1", "=QUORTERM_X"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scrub edits its argument in place, so it gets a copy of the row's list.
        QStringList entries = c.entries;
        ShellSetup::scrubInherited(entries);
        EXPECT_EQ(entries, c.expected);
    }
}

// A terminal started from within another one inherits that one's values, so they must go even if
// the integration is off. In the third row the inherited ZDOTDIR, both QUORTERM_ entries and
// TERM_PROGRAM=Other disappear, PLAIN stays, and the new values follow.
TEST(ShellSetup, MergedEnvironmentKeepsTheContractOrder)
{
    const QStringList inherited{"ZDOTDIR=/home/ana/.local/share/QuorTerm/zsh", "QUORTERM_TOKEN=FROMPARENT",
                                "QUORTERM_ORIG_ZDOTDIR=/home/ana/.zsh", "TERM_PROGRAM=Other", "PLAIN"};
    struct Case {
        const char* name;
        QStringList base;
        QStringList integration;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"integration on: defaults without COLORTERM, TERM_PROGRAM, the 13 entries", componentDefaults, integrationList,
         without(componentDefaults, "COLORTERM=truecolor") + QStringList{"TERM_PROGRAM=QuorTerm"} + integrationList},
        {"integration off: defaults as they are and TERM_PROGRAM",
         componentDefaults,
         {},
         componentDefaults + QStringList{"TERM_PROGRAM=QuorTerm"}},
        {"inherited integration values never pass, ours replace theirs", componentDefaults + inherited, integrationList,
         without(componentDefaults, "COLORTERM=truecolor") + QStringList{"PLAIN", "TERM_PROGRAM=QuorTerm"} +
             integrationList},
        {"integration off scrubs inherited values too",
         componentDefaults + inherited,
         {},
         componentDefaults + QStringList{"PLAIN", "TERM_PROGRAM=QuorTerm"}},
        {"no true colour in the defaults", without(componentDefaults, "COLORTERM=truecolor"), integrationList,
         without(componentDefaults, "COLORTERM=truecolor") + QStringList{"TERM_PROGRAM=QuorTerm"} + integrationList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList merged = ShellSetup::mergeEnvironment(c.base, c.integration);
        EXPECT_EQ(merged, c.expected);
        EXPECT_EQ(merged.count(QStringLiteral("TERM_PROGRAM=QuorTerm")), 1);
        if (!c.integration.isEmpty()) {
            // The base list and the integration can both carry COLORTERM; exactly one may remain,
            // and it is the integration's.
            EXPECT_EQ(merged.filter(QRegularExpression(QStringLiteral("^COLORTERM="))).size(), 1);
            EXPECT_EQ(merged.constLast(), "COLORTERM=truecolor");
        }
    }
}

// Only a stored boolean false switches the integration off. QVariant would convert both the text
// "false" and the number 0 to false, so the type has to be checked before the value.
TEST_F(ShellSetupFixture, IntegrationSwitchIsOnUnlessStoredOff)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        bool expected;
    };
    const std::vector<Case> cases{
        {"absent", std::nullopt, true},
        {"true", QVariant(true), true},
        {"false", QVariant(false), false},
        {"text \"false\" is no boolean", QVariant(QStringLiteral("false")), true},
        {"number 0 is no boolean", QVariant(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->remove(ShellSetup::integrationKey); // a store keeps a value equal across types
        if (c.stored)
            defaults->set(ShellSetup::integrationKey, *c.stored);
        EXPECT_EQ(setup->integrationEnabled(), c.expected);
    }
}
