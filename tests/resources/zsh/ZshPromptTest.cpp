// The native prompt: the 20 layouts against reviewed screen dumps, and what each takes from the state
// files (theme colours, hazard patterns, signal bars, network links), with the reload on SIGUSR1.
#include "ZshSession.h"
#include "core/network/PulseBarsFile.h"
#include "core/shell/HazardPolicy.h"
#include "core/theme/PromptStyle.h"
#include "core/theme/ThemeCatalog.h"
#include "support/ScreenDump.h"

#include <QString>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

using zshtest::ZshSession;

namespace {

// Prepares a session's state files, environment, .zshrc and folders, starts zsh and examines the
// prompt it draws, as text, as single coloured cells or as a whole dump. What the first prompt
// should show must be written before start(). A state file changed later takes effect at the next
// prompt, or in place after SIGUSR1 when the shell is waiting at one. Tests that send the signal
// must therefore wait for the redraw before they look at the screen. The last tests check that the
// prompt neither runs text it shows nor needs a program to draw.
const std::string kLinks = "vpn=0 if=en0 up=1 addr=192.•.•.•\n";

// Takes 0xRRGGBB; each cast keeps the low eight bits. 0xFF3355 gives 0xFF, 0x33 and 0x55.
vt::Color rgb(std::uint32_t c)
{
    return vt::Color::rgb(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
}

// The home folder as a repository on branch "main", read from .git by the prompt itself.
void makeRepository(const ZshSession& zsh, const std::string& head = "ref: refs/heads/main\n")
{
    std::filesystem::create_directories(zsh.home() / ".git");
    // Opening the stream truncates the file, so a second call replaces the branch that an earlier
    // one, such as the one in prepare(), has set.
    std::ofstream(zsh.home() / ".git" / "HEAD") << head;
}

// A session with every state file the prompt reads, on the given layout.
void prepare(ZshSession& zsh, const QString& style)
{
    zsh.setPrompt(style);
    zsh.writeStateFile("pulse-bars", "3");
    zsh.writeStateFile("net-links", kLinks);
    makeRepository(zsh);
}

// Used for failure messages: it gives the colour as "#RRGGBB" and also accepts a cell that was not
// found, so callers need no check of their own.
std::string fgName(const std::optional<vt::Cell>& cell)
{
    if (!cell)
        return "(not on screen)";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", cell->fg.r(), cell->fg.g(), cell->fg.b());
    return buf;
}

} // namespace

TEST(ZshPrompt, LayoutsMatchReviewedDumps)
{
    for (const PromptStyle style : PromptStyle::allCases()) {
        const std::string raw = style.rawValue().toStdString();
        SCOPED_TRACE(raw);
        // A new session for each layout keeps the prompts of one out of the dump of the next.
        ZshSession zsh(80, 10);
        prepare(zsh, style.rawValue());
        ASSERT_TRUE(zsh.start());
        ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
        // One failed command, so that each dump shows a prompt after success and one after failure.
        ASSERT_TRUE(zsh.run("false")) << zsh.screenText();
        const std::filesystem::path file = std::filesystem::path(QUORTERM_FIXTURES) / "prompts" / (raw + ".dump");
        // Some layouts draw values that differ between runs, such as the time, so the dump goes
        // through stableDump() before it is compared. A mismatch does not end the loop, so one run
        // reports every layout that differs.
        EXPECT_TRUE(vt::test::matchesReviewedDump(zshtest::stableDump(zsh.screenDump()), file));
    }
}

TEST(ZshPrompt, HazardModeTurnsRedOnRootAndProductionHosts)
{
    const CyberTheme theme = ThemeCatalog().theme(QStringLiteral("neon-tokyo"));
    // The shell runs as the user who runs the test. As root, hazard mode applies on any host, so
    // the expectations for "build-07" depend on this.
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        const char* style;
        bool on;
        const char* host;
        bool hazard; // the hazard layout is drawn
        bool red;
    };
    // Layout "j" draws the stripes in every case, and the mode decides only whether they are red.
    // Layout "a" has them only when the mode is on and the host matches or the user is root:
    // "live-db" with the mode on gets them, with the mode off it does not.
    const Case cases[]{
        {"hazard layout, mode off", "j", false, "web-prod-01", true, false},
        {"hazard layout, production host", "j", true, "web-prod-01", true, true},
        {"hazard layout, case of the host ignored", "j", true, "WEB-PRD-01", true, true},
        {"hazard layout, another host", "j", true, "build-07", true, root},
        {"other layout, production host", "a", true, "live-db", true, true},
        {"other layout, mode off", "a", false, "live-db", false, false},
        {"other layout, another host", "a", true, "build-07", root, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZshSession zsh;
        zsh.setPrompt(QString::fromLatin1(c.style));
        // The content comes from HazardPolicy itself, so the test also covers that the prompt can
        // read the format written there.
        zsh.writeStateFile("prompt-hazard", HazardPolicy::stateFile(c.on, HazardPolicy::defaultPatterns).toStdString());
        // Stands in for the machine's own host name, so the result does not depend on where the
        // test runs.
        zsh.setEnv("QUORTERM_HOSTNAME", c.host);
        ASSERT_TRUE(zsh.start());
        ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
        const std::optional<vt::Cell> stripes = zsh.cellOf("▚▚ HAZARD ▚▚");
        // Cases without stripes end here once their absence is confirmed, as there is no cell
        // whose colour could be checked.
        ASSERT_EQ(stripes.has_value(), c.hazard) << zsh.screenText();
        if (!stripes)
            continue;
        // Red means two things at once: the theme's fail colour and bold. Otherwise the stripes
        // have the warning colour and are not bold.
        EXPECT_EQ(stripes->fg, rgb(c.red ? theme.prompt.fail : theme.warning)) << fgName(stripes);
        EXPECT_EQ(bool(stripes->attrs & vt::Attr::Bold), c.red);
    }
}

TEST(ZshPrompt, SignalBarsFollowThePulseFile)
{
    const CyberTheme theme = ThemeCatalog().theme(QStringLiteral("neon-tokyo"));
    struct Case {
        std::optional<std::string> file;
        const char* bars;
        std::uint32_t colour; // of the first bar
    };
    // The number says how many bars are raised: "2" gives two rising bars and two flat ones. 3 and
    // 4 are drawn in the ok colour, 2 in the warning colour, 1 and 0 in the fail colour. A missing
    // file, an empty one and the out-of-range "7" all give muted dots, which keeps "unknown" apart
    // from the flat bars of "0".
    const Case cases[]{
        {"4", "▂▄▆█", theme.prompt.ok},    {"3", "▂▄▆▁", theme.prompt.ok},   {"2", "▂▄▁▁", theme.warning},
        {"1", "▂▁▁▁", theme.prompt.fail},  {"0", "▁▁▁▁", theme.prompt.fail}, {std::nullopt, "····", theme.prompt.muted},
        {"7", "····", theme.prompt.muted}, {"", "····", theme.prompt.muted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("(no file)"));
        ZshSession zsh;
        zsh.setPrompt(QStringLiteral("signal"));
        if (c.file)
            zsh.writeStateFile("pulse-bars", *c.file);
        ASSERT_TRUE(zsh.start());
        ASSERT_TRUE(zsh.waitForPrompts(1));
        const std::optional<vt::Cell> first = zsh.cellOf(c.bars);
        ASSERT_TRUE(first) << zsh.screenText();
        EXPECT_EQ(first->fg, rgb(c.colour)) << fgName(first);
    }
}

TEST(ZshPrompt, SignalBarsReadWhatThePulseWidgetWrites)
{
    struct Case {
        int bars;
        const char* shown;
    };
    for (const Case& c : {Case{4, "▂▄▆█"}, Case{2, "▂▄▁▁"}, Case{0, "▁▁▁▁"}}) {
        SCOPED_TRACE(c.bars);
        ZshSession zsh;
        zsh.setPrompt(QStringLiteral("signal"));
        // Written by the real writer instead of by hand, so a change to its format or file name
        // that the prompt does not follow fails here.
        PulseBarsFile::Writer writer;
        const QString file = QString::fromStdString((zsh.stateDir() / PulseBarsFile::fileName.toStdString()).string());
        writer.write(c.bars, file, PulseBarsFile::Clock::now(), &writer);
        ASSERT_TRUE(zsh.start());
        ASSERT_TRUE(zsh.waitForPrompts(1));
        EXPECT_TRUE(zsh.cellOf(c.shown)) << zsh.screenText();
    }
}

TEST(ZshPrompt, UplinkShowsLinkLightsAndOnlyMaskedAddresses)
{
    struct Case {
        std::optional<std::string> file;
        const char* hud;
    };
    // An address that is not masked is left out, not masked by the prompt. An interface name with
    // a prompt escape in it is dropped as well, which leaves two spaces after UPLINK. A missing
    // file and an unreadable line both show "?".
    const Case cases[]{
        {"vpn=1 if=en5 up=1 addr=10.•.•.•\n", "⟦UPLINK en5 ● 10.•.•.• · VPN ●⟧"},
        {"vpn=0 if=en0 up=0\n", "⟦UPLINK en0 ○ DOWN · VPN ○⟧"},
        {"vpn=0 if=en0 up=1 addr=10.1.2.3\n", "⟦UPLINK en0 ● · VPN ○⟧"},
        {"vpn=0 if=en0%F{red} up=1\n", "⟦UPLINK  ● · VPN ○⟧"},
        {std::nullopt, "⟦UPLINK ?⟧"},
        {"garbage\n", "⟦UPLINK ?⟧"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("(no file)"));
        ZshSession zsh;
        zsh.setPrompt(QStringLiteral("uplink-hud"));
        if (c.file)
            zsh.writeStateFile("net-links", *c.file);
        ASSERT_TRUE(zsh.start());
        ASSERT_TRUE(zsh.waitForPrompts(1));
        const std::string screen = zsh.screenText();
        EXPECT_NE(screen.find(c.hud), std::string::npos) << screen;
        // This bites in the third case, whose file holds the whole address.
        EXPECT_EQ(screen.find("10.1.2.3"), std::string::npos) << "a whole address is never shown";
    }
}

TEST(ZshPrompt, PacketHopShowsThePathHopByHop)
{
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("packet"));
    zsh.writeStateFile("net-links", kLinks);
    std::filesystem::create_directories(zsh.home() / "a" / "b" / "c" / "d");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // The root counts as a hop of its own, so this path has three and is shown in full. The next
    // one is deeper: only its last three folders remain, and "…" stands for what comes before
    // them.
    ASSERT_TRUE(zsh.run("cd /usr/share"));
    EXPECT_NE(zsh.screenText().find("● 192.•.•.• ⇢ / ⇢ usr ⇢ share ❯"), std::string::npos) << zsh.screenText();
    ASSERT_TRUE(zsh.run("cd ~/a/b/c/d"));
    EXPECT_NE(zsh.screenText().find("● 192.•.•.• ⇢ … ⇢ b ⇢ c ⇢ d ❯"), std::string::npos) << zsh.screenText();
}

TEST(ZshPrompt, BranchComesFromTheRepositoryAroundTheDirectory)
{
    namespace fs = std::filesystem;
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("builtin"));
    makeRepository(zsh);
    fs::create_directories(zsh.home() / "src" / "deep");
    // A worktree: its .git is a file that names the real git folder.
    fs::create_directories(zsh.home() / "wt");
    fs::create_directories(zsh.home() / "gitdirs" / "wt");
    // The path is relative to the folder that holds the .git file, so from ~/wt it leads to
    // ~/gitdirs/wt, where HEAD names the branch.
    std::ofstream(zsh.home() / "wt" / ".git") << "gitdir: ../gitdirs/wt\n";
    std::ofstream(zsh.home() / "gitdirs" / "wt" / "HEAD") << "ref: refs/heads/wt-branch\n";
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    EXPECT_EQ(zsh.cursorLine(), "quor@testbox ~ ⎇ main ❯");

    struct Step {
        const char* line;
        const char* head; // written (whole, by rename, as git does) before the line runs; null: unchanged
        const char* prompt;
    };
    // The first step finds the repository two folders up. A branch name keeps its slash, a bare
    // commit hash is cut to its first seven digits, and "/" has no repository above it, so the
    // branch part disappears.
    const Step steps[]{
        {"cd src/deep", nullptr, "quor@testbox ~/src/deep ⎇ main ❯"},
        {"true", "ref: refs/heads/feature/x\n", "quor@testbox ~/src/deep ⎇ feature/x ❯"},
        {"true", "0123456789abcdef0123456789abcdef01234567\n", "quor@testbox ~/src/deep ⎇ 0123456 ❯"},
        {"cd ~/wt", nullptr, "quor@testbox ~/wt ⎇ wt-branch ❯"},
        {"cd /", nullptr, "quor@testbox / ❯"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        if (step.head) {
            // The temporary stream is closed at the end of this statement, so the rename moves a
            // complete file into place.
            std::ofstream(zsh.home() / ".git" / "HEAD.lock") << step.head;
            fs::rename(zsh.home() / ".git" / "HEAD.lock", zsh.home() / ".git" / "HEAD");
        }
        ASSERT_TRUE(zsh.run(step.line));
        EXPECT_EQ(zsh.cursorLine(), step.prompt);
    }
}

TEST(ZshPrompt, ExitSirenSoundsForFailuresOnly)
{
    struct Case {
        const char* line;
        const char* shown;
    };
    // The parentheses run exit in a subshell, so the session survives. Status 130 is 128 + 2, and
    // signal 2 is SIGINT, hence the name after the number.
    const Case cases[]{
        {"true", "◆ ~ ❯"},
        {"(exit 3)", "◢◤ EXIT 3 ◥◣ ~ ❯"},
        {"(exit 130)", "◢◤ EXIT 130 SIGINT ◥◣ ~ ❯"},
    };
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("exit-siren"));
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(zsh.run(c.line));
        EXPECT_EQ(zsh.cursorLine(), c.shown);
    }
}

TEST(ZshPrompt, ChronoStripShowsTheTimeAndTheLastDuration)
{
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("chrono-strip"));
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // No command has run yet, so there is no duration and "--" takes its place.
    const std::regex before{R"(◷ \d\d:\d\d:\d\d ┃ Δ -- ┃ ~ ❯)"};
    EXPECT_TRUE(std::regex_search(zsh.screenText(), before)) << zsh.screenText();
    ASSERT_TRUE(zsh.run("true"));
    // One digit before the point is enough, as "true" ends well within ten seconds.
    const std::regex after{R"(◷ \d\d:\d\d:\d\d ┃ Δ \d\.\d\ds ┃ ~ ❯)"};
    EXPECT_TRUE(std::regex_search(zsh.screenText(), after)) << zsh.screenText();
}

TEST(ZshPrompt, StateChangesShowAtTheNextPrompt)
{
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("signal-bars"));
    zsh.writeStateFile("pulse-bars", "3");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // Same size, likely the same second: the file is new all the same.
    zsh.writeStateFile("pulse-bars", "1");
    ASSERT_TRUE(zsh.run("true"));
    // A prompt that still used the old value 3 would show "▂▄▆▁" here.
    EXPECT_EQ(zsh.cursorLine(), "▂▁▁▁ ~ ❯");
}

TEST(ZshPrompt, SignalRedrawsThePromptFromTheStateFiles)
{
    const CyberTheme matrix = ThemeCatalog().theme(QStringLiteral("matrix"));
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("a"));
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // This only changes the stored state; the waiting shell takes it up when the signal arrives.
    zsh.setPrompt(QStringLiteral("glitch"), QStringLiteral("matrix"));
    ASSERT_EQ(kill(zsh.pid(), SIGUSR1), 0);
    // The redraw happens some time after kill() returns, so the test has to wait for the text. It
    // also makes the cell lookup below sound, which dereferences its result unchecked.
    ASSERT_TRUE(zsh.waitForScreenText("▓▒░ ~ ░▒▓ ▚▞›")) << zsh.screenText();
    EXPECT_EQ(zsh.cellOf("▓▒░")->fg, rgb(matrix.prompt.path));
    // Mark D of OSC 133 reports the end of a command, so a count of zero shows that the redraw did
    // not pass through one.
    EXPECT_EQ(zsh.count(133, "D"), 0u) << "redrawn in place, no command ran";
    // And the shell still takes commands.
    ASSERT_TRUE(zsh.run("true"));
}

TEST(ZshPrompt, SignalDuringACommandChangesTheNextPromptOnly)
{
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("a"));
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // Long enough for the signal to arrive while it runs.
    zsh.type("sleep 2; print done\r");
    // Mark C says that the command's output begins. Waiting for it makes sure that the signal
    // arrives during the sleep and not at the prompt.
    ASSERT_TRUE(zsh.waitForCount(133, "C", 1));
    zsh.setPrompt(QStringLiteral("glitch"));
    ASSERT_EQ(kill(zsh.pid(), SIGUSR1), 0);
    ASSERT_TRUE(zsh.waitForPrompts(2)) << zsh.screenText();
    // One prompt at the start and one after the command; a redraw on the signal itself would make
    // it three.
    EXPECT_EQ(zsh.promptsDrawn(), 2u) << "nothing is drawn while the command runs";
    EXPECT_EQ(zsh.cursorLine(), "▓▒░ ~ ░▒▓ ▚▞❯");
    // The old prompt's line, the output and the new prompt must follow each other directly, with
    // the old prompt still in its own style.
    EXPECT_NE(zsh.screenText().find("╰─❯ sleep 2; print done\ndone\n▓▒░"), std::string::npos) << zsh.screenText();
}

TEST(ZshPrompt, SignalSwitchesAKeptPromptToTheNativeOne)
{
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("keep"));
    zsh.writeUserFile(".zshrc", "PROMPT='custom> '\n");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // Confirms that "keep" left the user's prompt alone, without which the switch below would
    // prove nothing.
    ASSERT_NE(zsh.screenText().find("custom>"), std::string::npos) << zsh.screenText();
    zsh.setPrompt(QStringLiteral("corp"));
    ASSERT_EQ(kill(zsh.pid(), SIGUSR1), 0);
    EXPECT_TRUE(zsh.waitForScreenText("CORP//QUOR@TESTBOX [~] RC=0 ❯")) << zsh.screenText();
}

TEST(ZshPrompt, UserSignalHandlerKeepsRunning)
{
    ZshSession zsh;
    // The handler creates an empty file when it runs, which is the trace checked at the end.
    zsh.writeUserFile(".zshrc", "TRAPUSR1() { : >>$HOME/usr1-seen }\n");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    ASSERT_EQ(kill(zsh.pid(), SIGUSR1), 0);
    // No command is run, so the second prompt can come only from the signal. Both the redraw and
    // the user's handler must therefore have happened.
    ASSERT_TRUE(zsh.waitForPrompts(2)); // redrawn
    EXPECT_TRUE(std::filesystem::exists(zsh.home() / "usr1-seen"));
}

TEST(ZshPrompt, NamesFromOutsideAreShownNeverRun)
{
    // With PROMPT_SUBST on, a prompt that pasted these names in would run them.
    const std::string dir = "$(touch PWNED1)`touch PWNED2`%F{red}!x";
    for (const PromptStyle style : PromptStyle::allCases()) {
        SCOPED_TRACE(style.rawValue().toStdString());
        ZshSession zsh(120, 12);
        prepare(zsh, style.rawValue());
        // These options make zsh expand $(…), backquotes and "!" within the prompt, which is the
        // hardest setting for the names used here.
        zsh.writeUserFile(".zshrc", "setopt prompt_subst prompt_bang\n");
        makeRepository(zsh, "ref: refs/heads/$(touch PWNED3)%B\n");
        zsh.writeStateFile("prompt-theme", "neon-tokyo " + style.rawValue().toStdString() +
                                               " red #GGGGGG $(touch) #FF3355 #6B7A90 x%$`\\ #F5D90A #04080F");
        std::filesystem::create_directories(zsh.home() / dir);
        ASSERT_TRUE(zsh.start());
        ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
        // The single quotes keep cd from expanding the name, so any file that appears was made by
        // the prompt.
        ASSERT_TRUE(zsh.run("cd '" + dir + "'")) << zsh.screenText();
        const std::string screen = zsh.screenText();
        // touch would create its file in the current folder: the home folder for the first prompt,
        // the new folder for the one after cd. Both are searched.
        for (const char* file : {"PWNED1", "PWNED2", "PWNED3"}) {
            EXPECT_FALSE(std::filesystem::exists(zsh.home() / file)) << file;
            EXPECT_FALSE(std::filesystem::exists(zsh.home() / dir / file)) << file;
        }
        // Catches text that was run or evaluated but left no file behind, through the error zsh
        // would print.
        EXPECT_EQ(screen.find("command not found"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("bad math"), std::string::npos) << screen;
    }
}

TEST(ZshPrompt, NoProcessIsStartedForReportsPromptsOrCommands)
{
    ZshSession zsh(80, 24);
    prepare(zsh, QStringLiteral("a"));
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // Nothing can be found from here on: a prompt that needed a program would say so.
    ASSERT_TRUE(zsh.run("hash -r; path=()"));
    for (const PromptStyle style : PromptStyle::allCases()) {
        zsh.setPrompt(style.rawValue());
        // Read before the signal is sent, so that the wait below is for this redraw and not for an
        // earlier prompt.
        const size_t drawn = zsh.promptsDrawn();
        ASSERT_EQ(kill(zsh.pid(), SIGUSR1), 0);
        ASSERT_TRUE(zsh.waitForPrompts(drawn + 1));
        // Brings the shell back to where it was and ends in failure, so each style is also drawn
        // after a failed command.
        ASSERT_TRUE(zsh.run("cd /tmp; cd -; false"));
    }
    for (const char* line : {"quor help", "quor prompt list", "quor theme list", "quor theme matrix",
                             "quor widget 1 cam", "quor snap", "tabname a b", "quor drawer"})
        ASSERT_TRUE(zsh.run(line));
    // The output is longer than the 24 rows of the screen, so the whole buffer is searched, not
    // just the visible part.
    const std::string text = zsh.bufferText();
    EXPECT_EQ(text.find("command not found"), std::string::npos) << text;
    EXPECT_EQ(text.find("no such file"), std::string::npos) << text;
}

TEST(ZshPrompt, NerdFontGlyphsWhenTheFontIsThere)
{
    ZshSession zsh;
    zsh.setPrompt(QStringLiteral("builtin"));
    // Set before start(), as the shell gets its environment when it is launched.
    zsh.setEnv("QUORTERM_NERD", "1");
    makeRepository(zsh);
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // U+E0A0 takes the place of the "⎇" that this style shows otherwise. It is a private-use
    // character, which shows properly only in a font that has it.
    EXPECT_NE(zsh.screenText().find("~ \ue0a0 main ❯"), std::string::npos) << zsh.screenText();
}
