// The `quor` and `tabname` commands: what they send, the names they accept, their help and their
// messages for bad input.
#include "ZshSession.h"
#include "core/shell/ShellPrinters.h"
#include "core/theme/PromptStyle.h"
#include "core/theme/ThemeCatalog.h"
#include "support/AllWidgetKinds.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using zshtest::ZshSession;

namespace {

// Types command lines into a running zsh and checks both sides of each: the text left on the
// screen and the events the shell reported. A test takes reportCount() before it runs a line, and
// controls() then keeps just the quor commands among the events from that index on, in the order
// sent. Comparing whole vectors this way catches a missing, an extra and a misplaced command
// alike. Lines that should send nothing are checked for an empty vector or an unchanged report
// count.
std::vector<QuorCommand> controls(const std::vector<ShellEvent>& events)
{
    std::vector<QuorCommand> out;
    for (const ShellEvent& e : events)
        if (e.kind == ShellEvent::Kind::control)
            out.push_back(e.command);
    return out;
}

// State that must be in place for the first prompt has to be set before this call, as the list
// test does with setPrompt(). If start() fails, the wait for a prompt is skipped.
bool startAtPrompt(ZshSession& zsh)
{
    return zsh.start() && zsh.waitForPrompts(1);
}

} // namespace

TEST(ZshCommands, HelpListsEveryCommand)
{
    // The row check below takes a row to end at its newline, so the screen must be wide enough
    // that no row wraps.
    ZshSession zsh(100, 24);
    ASSERT_TRUE(startAtPrompt(zsh));
    ASSERT_TRUE(zsh.run("quor help"));
    const std::pair<const char*, const char*> rows[]{
        {"tabname NAME", "Name the current tab"},
        {"tabname", "Back to the automatic tab title"},
        {"quor theme <name>|list", "Switch theme"},
        {"quor prompt <style>|list", "Switch prompt style"},
        {"quor widget <slot> <name>", "Put a widget in drawer slot 1–5"},
        {"quor drawer", "Show / hide the widget drawer"},
        {"quor hack", "Hack Mode panic"},
        {"quor snap [file.png]", "Save a window snapshot"},
        {"quor clear", "Clear screen and scrollback"},
        {"quor help", "Usage"},
    };
    const std::string screen = zsh.screenText();
    size_t at = screen.find("QuorTerm shell commands");
    ASSERT_NE(at, std::string::npos) << screen;
    // `at` carries over from row to row, so a row that comes too early is not found. The two
    // spaces after the keys keep "tabname" from matching the "tabname NAME" row.
    for (const auto& [keys, action] : rows) {
        // In this order, each on its own line: the keys, then the action after the padding.
        at = screen.find(std::string("\n  ") + keys + "  ", at + 1);
        ASSERT_NE(at, std::string::npos) << keys << "\n" << screen;
        // The match starts with the newline before the row, so the search for the row's end begins
        // one character later.
        const size_t end = screen.find('\n', at + 1);
        EXPECT_TRUE(screen.substr(at, end - at).ends_with(std::string(" ") + action)) << screen.substr(at, end - at);
    }
    EXPECT_EQ(zsh.count(7717, ""), 1u) << "only prompt-ready";
}

TEST(ZshCommands, EveryPromptStyleNameIsAccepted)
{
    // Sorting gives the loop a fixed order. The same list builds the command line and the expected
    // vector, so the two cannot drift apart.
    QStringList names = PromptStyle::acceptedNames().values();
    names.sort();
    names << QStringLiteral("mine") << QStringLiteral("keep") << QStringLiteral("auto");
    ZshSession zsh;
    ASSERT_TRUE(startAtPrompt(zsh));
    const size_t from = zsh.reportCount();
    // The names are joined unquoted into one zsh loop, so a name with a space would be split into
    // two words.
    ASSERT_TRUE(zsh.run(("for n in " + names.join(' ') + "; do quor prompt $n; done").toStdString()));
    std::vector<QuorCommand> expected;
    for (const QString& name : names)
        expected.push_back(QuorCommand::prompt(name));
    EXPECT_EQ(controls(zsh.events(from)), expected);
}

TEST(ZshCommands, TypedCaseOfAStyleOrWidgetDoesNotMatter)
{
    ZshSession zsh;
    ASSERT_TRUE(startAtPrompt(zsh));
    const size_t from = zsh.reportCount();
    // Names are expected in lower case whatever was typed, and slot 3 as typed is slot 2 in the
    // command, which counts from 0.
    ASSERT_TRUE(zsh.run("quor prompt Neural-Link; quor prompt KEEP; quor widget 3 Radar"));
    EXPECT_EQ(controls(zsh.events(from)), (std::vector<QuorCommand>{QuorCommand::prompt(QStringLiteral("neural-link")),
                                                                    QuorCommand::prompt(QStringLiteral("keep")),
                                                                    QuorCommand::widget(2, QStringLiteral("radar"))}));
}

TEST(ZshCommands, EveryWidgetKindGoesToEverySlot)
{
    ZshSession zsh;
    ASSERT_TRUE(startAtPrompt(zsh));
    QStringList kinds;
    for (const WidgetKind& kind : allWidgetKinds())
        kinds << kind.rawValue();
    const size_t from = zsh.reportCount();
    // The slot is the outer loop here and in the expected vector below; the nesting must stay the
    // same, as the order is compared. Slots typed as 1 to 5 are expected as 0 to 4.
    ASSERT_TRUE(zsh.run(
        ("for s in 1 2 3 4 5; do for k in " + kinds.join(' ') + "; do quor widget $s $k; done; done").toStdString()));
    std::vector<QuorCommand> expected;
    for (qint64 slot = 0; slot < 5; ++slot)
        for (const WidgetKind& kind : allWidgetKinds())
            expected.push_back(QuorCommand::widget(slot, kind.id()));
    EXPECT_EQ(controls(zsh.events(from)), expected);
}

TEST(ZshCommands, ThemesAreFoundByIdentifierOrName)
{
    ZshSession zsh;
    ASSERT_TRUE(startAtPrompt(zsh));
    const CyberTheme matrix = ThemeCatalog().theme(QStringLiteral("matrix"));
    const size_t from = zsh.reportCount();
    // The exact name is quoted so that it arrives as one argument. The lower-case one is not, so a
    // name with a space would arrive as several words and must still be found. All four forms must
    // send the identifier.
    ASSERT_TRUE(zsh.run("quor theme matrix; quor theme MATRIX; quor theme " + matrix.name.toLower().toStdString() +
                        "; quor theme '" + matrix.name.toStdString() + "'"));
    const QuorCommand theme = QuorCommand::theme(QStringLiteral("matrix"));
    EXPECT_EQ(controls(zsh.events(from)), (std::vector<QuorCommand>{theme, theme, theme, theme}));
}

TEST(ZshCommands, ListsShowTheThemesAndStylesWithTheCurrentOneMarked)
{
    // The lists are looked up in the screen text, so the 80 rows are there to keep a whole list in
    // view.
    ZshSession zsh(120, 80);
    // The style is set by the name "glitch", while the row that must carry the mark below is that
    // of PromptStyle::b.
    zsh.setPrompt(QStringLiteral("glitch"), QStringLiteral("matrix"));
    ASSERT_TRUE(startAtPrompt(zsh));

    ASSERT_TRUE(zsh.run("clear; quor prompt list"));
    // The added newline lets a row on the very first line match too, since each row is searched
    // for with a newline before it.
    std::string screen = "\n" + zsh.screenText();
    for (const PromptStyle style : PromptStyle::allCases()) {
        // Unmarked rows must start with two spaces, so a mark on a second style fails as surely as
        // a missing one.
        const std::string mark = style == PromptStyle::b ? "* " : "  ";
        const std::string row = mark + style.rawValue().toStdString();
        EXPECT_NE(screen.find("\n" + row + " "), std::string::npos) << row << "\n" << screen;
        EXPECT_NE(screen.find(style.title().toStdString()), std::string::npos) << style.title().toStdString();
    }

    ASSERT_TRUE(zsh.run("clear; quor theme list"));
    screen = "\n" + zsh.screenText();
    for (const CyberTheme& theme : ThemeCatalog::originals()) {
        const std::string mark = theme.id == QLatin1String("matrix") ? "* " : "  ";
        EXPECT_NE(screen.find("\n" + mark + theme.id.toStdString() + " "), std::string::npos) << theme.id.toStdString();
        EXPECT_NE(screen.find(theme.name.toStdString()), std::string::npos) << theme.name.toStdString();
    }
    EXPECT_EQ(zsh.count(7717, ""), 1u) << "listing sends nothing";
}

TEST(ZshCommands, SnapshotPathsAreAbsolute)
{
    ZshSession zsh;
    ASSERT_TRUE(startAtPrompt(zsh));
    const size_t from = zsh.reportCount();
    // The && chain stops at the first snap that fails, which then shows as fewer than three
    // commands. "./a/.." is resolved although the test makes no folder "a".
    ASSERT_TRUE(zsh.run("cd /tmp && quor snap ./a/../shot.png && quor snap ~/pics/x.png && quor snap"));
    const std::vector<QuorCommand> sent = controls(zsh.events(from));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], QuorCommand::snap(QStringLiteral("/tmp/shot.png")));
    EXPECT_EQ(sent[1], QuorCommand::snap(QString::fromStdString((zsh.home() / "pics" / "x.png").string())));
    // Only the start and the end of the automatic name are checked; what lies between is left
    // open.
    const QString automatic = sent[2].path;
    EXPECT_TRUE(automatic.startsWith(QString::fromStdString((zsh.home() / "Pictures" / "QuorTerm-").string())))
        << automatic.toStdString();
    EXPECT_TRUE(automatic.endsWith(QLatin1String(".png"))) << automatic.toStdString();
}

TEST(ZshCommands, BadInputGetsAShortMessageAndSendsNothing)
{
    struct Case {
        std::string line;
        const char* message;
    };
    // In the second case $'…' turns \e and \a into real control characters. The message must show
    // them as ^[ and ^G, or the terminal would read them as a title sequence. "shot.PNG" shows
    // that the ending, unlike a style name, is matched by case.
    const Case cases[]{
        {"quor frobnicate", "quor: unknown command 'frobnicate' (see: quor help)"},
        {"quor $'\\e]2;x\\a'", "quor: unknown command '^[]2;x^G' (see: quor help)"},
        {"quor widget 9 stats", "quor widget: the slot is a number from 1 to 5, not '9'"},
        {"quor widget 0 stats", "quor widget: the slot is a number from 1 to 5, not '0'"},
        {"quor widget 2 toaster", "quor widget: unknown widget 'toaster'; one of: stats clocks"},
        {"quor widget 2", "usage: quor widget <slot 1–5> <name>"},
        {"quor prompt toaster", "quor prompt: unknown style 'toaster' (see: quor prompt list)"},
        {"quor prompt theme", "quor prompt: unknown style 'theme' (see: quor prompt list)"},
        {"quor prompt", "usage: quor prompt <style>|list"},
        {"quor theme toaster", "quor theme: unknown theme 'toaster' (see: quor theme list)"},
        {"quor theme 'a;b'", "quor theme: unknown theme 'a;b' (see: quor theme list)"},
        {"quor theme", "usage: quor theme <name>|list"},
        {"quor snap shot.PNG", "quor snap: the file name must end in .png"},
        {"quor snap a.png b.png", "usage: quor snap [file.png]"},
        {"quor hack now", "quor hack: takes no arguments"},
    };
    ZshSession zsh(120, 24);
    ASSERT_TRUE(startAtPrompt(zsh));
    // One session serves all cases, so each line clears the screen first; otherwise an earlier
    // message could satisfy the search.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const size_t from = zsh.reportCount();
        ASSERT_TRUE(zsh.run("clear; " + c.line));
        EXPECT_NE(zsh.screenText().find(c.message), std::string::npos) << zsh.screenText();
        EXPECT_TRUE(controls(zsh.events(from)).empty());
        // The status of the line is that of its last command, so the 2 comes from quor and not
        // from clear. The end must be the third event since `from`.
        EXPECT_EQ(zsh.events(from).at(2), ShellEvent::commandEnd(2));
    }
}

TEST(ZshCommands, ThemeListMissingIsAClearMessage)
{
    ZshSession zsh;
    // Removed before the shell starts, so that the list is missing from the first prompt on.
    std::filesystem::remove(zsh.stateDir() / "themes.txt");
    ASSERT_TRUE(startAtPrompt(zsh));
    // Taken before both lines, so the comparison at the end also proves that the failed listing
    // sent nothing.
    const size_t from = zsh.reportCount();
    ASSERT_TRUE(zsh.run("quor theme list"));
    EXPECT_NE(zsh.screenText().find("quor theme: the theme list is not available"), std::string::npos);
    // Without a list to check against, the terminal judges the name.
    ASSERT_TRUE(zsh.run("quor theme some-new-theme"));
    EXPECT_EQ(controls(zsh.events(from)),
              (std::vector<QuorCommand>{QuorCommand::theme(QStringLiteral("some-new-theme"))}));
}
