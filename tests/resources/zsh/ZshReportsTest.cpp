// The reports the integration sends, read back through the program's own parser.
#include "ZshSession.h"
#include "core/shell/LocalCwd.h"
#include "core/shell/ShellPrinters.h"
#include "core/term/ShellSetup.h"

#include <QByteArray>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using zshtest::ZshSession;

namespace {

// Links are resolved because directory reports are compared as exact strings and a temporary
// folder may be reached through a link. std::filesystem::canonical throws for a path that does not
// exist, so this relies on the ZshSession constructor having created the home.
QString canonicalHome(const ZshSession& zsh)
{
    return QString::fromStdString(std::filesystem::canonical(zsh.home()).string());
}

// What every command adds after its own reports: the end, then the next prompt.
std::vector<ShellEvent> ended(std::vector<ShellEvent> events, qint64 exit)
{
    // The order matters, since the lists are compared element by element. A case that passes its
    // line and output start with exit 42 gets five events back, the third being commandEnd(42).
    events.push_back(ShellEvent::commandEnd(exit));
    events.push_back(ShellEvent::promptStart());
    events.push_back(ShellEvent::inputStart());
    return events;
}

// After every command's end the shell says where it is, unless that report is there already (a cd).
std::vector<ShellEvent> withFolderAfterTheEnd(std::vector<ShellEvent> events, const QString& folder)
{
    // Only the first end is looked at, which is enough because each case runs one command. A list
    // without an end comes back unchanged.
    const auto end = std::find_if(events.begin(), events.end(),
                                  [](const ShellEvent& e) { return e.kind == ShellEvent::Kind::commandEnd; });
    // The test for the last position has to come first, or the look at the next event would read
    // past the list. For "true" the folder goes between commandEnd(0) and promptStart, making six
    // events; for "cd /tmp" a cwd already follows the end, so nothing is inserted.
    if (end != events.end() && (end + 1 == events.end() || (end + 1)->kind != ShellEvent::Kind::cwd))
        events.insert(end + 1, ShellEvent::cwd(folder));
    return events;
}

} // namespace

TEST(ZshReports, FirstPromptReportsDirectoryReadinessAndMarks)
{
    ZshSession zsh;
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
    // Reading from report 0 means that anything the shell sends before the directory, or between
    // these four, fails the test too.
    EXPECT_EQ(zsh.events(), (std::vector<ShellEvent>{ShellEvent::cwd(canonicalHome(zsh)), ShellEvent::promptReady(),
                                                     ShellEvent::promptStart(), ShellEvent::inputStart()}));
}

TEST(ZshReports, EachCommandReportsItsLineStartEndAndNextPrompt)
{
    using E = ShellEvent;
    using Q = QuorCommand;
    const QString secretLine = QStringLiteral("export API_TOKEN=hunter2secret DB_PASSWORD='pa ss'");
    struct Case {
        const char* name;
        std::string line;
        std::vector<ShellEvent> expected; // from the command line on
    };
    // QString::fromStdString reads the bytes as UTF-8, so the same source text serves as typed
    // input and as the expected decoded line.
    const auto line = [](const std::string& l) { return E::currentCommand(QString::fromStdString(l)); };
    // Control events sit between the output start and the end because the command sends them while
    // it runs. The widget number is typed counting from one and reported counting from zero: "quor
    // widget 2 stats" is expected as widget(1, "stats").
    const std::vector<Case> cases{
        {"true", "true", {line("true"), E::outputStart(), E::commandEnd(0), E::promptStart(), E::inputStart()}},
        {"false", "false", {line("false"), E::outputStart(), E::commandEnd(1), E::promptStart(), E::inputStart()}},
        {"status", "(exit 42)", ended({line("(exit 42)"), E::outputStart()}, 42)},
        // The directory comes after the end and before the next prompt.
        {"cd",
         "cd /tmp",
         {line("cd /tmp"), E::outputStart(), E::commandEnd(0), E::cwd("/tmp"), E::promptStart(), E::inputStart()}},
        // Masking is the program's job: the line travels as typed.
        {"secret", secretLine.toStdString(), ended({E::currentCommand(secretLine), E::outputStart()}, 0)},
        {"unicode", "echo 'héllo ☃ 雨'", ended({line("echo 'héllo ☃ 雨'"), E::outputStart()}, 0)},
        {"tabname", "tabname two words",
         ended({line("tabname two words"), E::outputStart(), E::control(Q::tabName(QStringLiteral("two words")))}, 0)},
        {"tabname alone", "tabname",
         ended({line("tabname"), E::outputStart(), E::control(Q::tabName(std::nullopt))}, 0)},
        {"widget", "quor widget 2 stats",
         ended({line("quor widget 2 stats"), E::outputStart(), E::control(Q::widget(1, QStringLiteral("stats")))}, 0)},
        {"prompt", "quor prompt glitch",
         ended({line("quor prompt glitch"), E::outputStart(), E::control(Q::prompt(QStringLiteral("glitch")))}, 0)},
        {"theme", "quor theme matrix",
         ended({line("quor theme matrix"), E::outputStart(), E::control(Q::theme(QStringLiteral("matrix")))}, 0)},
        {"hack", "quor hack", ended({line("quor hack"), E::outputStart(), E::control(Q::hack())}, 0)},
        {"drawer", "quor drawer", ended({line("quor drawer"), E::outputStart(), E::control(Q::drawer())}, 0)},
        {"clear", "quor clear", ended({line("quor clear"), E::outputStart(), E::control(Q::clear())}, 0)},
        {"snap", "quor snap /tmp/shot.png",
         ended(
             {line("quor snap /tmp/shot.png"), E::outputStart(), E::control(Q::snap(QStringLiteral("/tmp/shot.png")))},
             0)},
    };
    // Each case starts its own shell, so a changed folder or tab name cannot reach the next case.
    // This also keeps canonicalHome right as the folder to expect after the end, except for cd,
    // which brings its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZshSession zsh;
        ASSERT_TRUE(zsh.start());
        ASSERT_TRUE(zsh.waitForPrompts(1)) << zsh.screenText();
        // Taken after the first prompt is complete and before the line is typed, so the startup
        // reports stay out of the comparison.
        const size_t from = zsh.reportCount();
        ASSERT_TRUE(zsh.run(c.line)) << zsh.screenText();
        EXPECT_EQ(zsh.events(from), withFolderAfterTheEnd(c.expected, canonicalHome(zsh)));
    }
}

TEST(ZshReports, DirectoryIsReportedPercentEncoded)
{
    ZshSession zsh;
    // The folder has to exist before the cd below. Its name mixes blanks, a comma, a two-byte
    // letter, an ampersand and a percent sign, so each kind of escape is exercised.
    std::filesystem::create_directories(zsh.home() / "dir with blanks, tést & 100%");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    const size_t from = zsh.reportCount();
    ASSERT_TRUE(zsh.run("cd 'dir with blanks, tést & 100%'"));

    const QString dir = canonicalHome(zsh) + QStringLiteral("/dir with blanks, tést & 100%");
    const std::vector<ShellEvent> events = zsh.events(from);
    // The six are the command line, output start, end, directory, prompt start and input start,
    // which puts the directory at index 3. The size is asserted first so that the index is valid.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[3], ShellEvent::cwd(dir));
    const std::vector<zshtest::Report> reports = zsh.reports();
    // The parsed event above proves only that the path decodes correctly; this loop checks the raw
    // directory reports (code 7). The letter é is escaped as its two UTF-8 bytes, %C3%A9, and the
    // percent sign as %25, while the slash before the name stays as it is.
    for (size_t i = from; i < reports.size(); ++i) {
        if (reports[i].code != 7)
            continue;
        EXPECT_TRUE(reports[i].payload.ends_with("/dir%20with%20blanks%2C%20t%C3%A9st%20%26%20100%25"))
            << reports[i].payload;
    }
}

TEST(ZshReports, CommandLineIsStandardBase64OfTheBytesAsTyped)
{
    ZshSession zsh;
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // After C++ unescaping the shell receives a backslash followed by n, not a line break, so the
    // line stays a single command. The non-ASCII characters take two, three and four bytes in
    // UTF-8.
    const std::string typed = "printf '%s\\n' \"a|b\" 'ü€😀' x";
    ASSERT_TRUE(zsh.run(typed));
    // toBase64 without options uses the standard alphabet with padding and no line breaks, so a
    // URL-safe or wrapped encoding would not match.
    const std::string expected = "CurrentCommand=" + QByteArray::fromStdString(typed).toBase64().toStdString();
    size_t lines = 0;
    for (const zshtest::Report& r : zsh.reports())
        if (r.code == 1337) {
            ++lines;
            EXPECT_EQ(r.payload, expected);
        }
    // Without this count the loop would also pass if no command line had been reported. Reports
    // are read from the start of the session, so the first prompt must not send one either.
    EXPECT_EQ(lines, 1u);
}

TEST(ZshReports, LongCommandLinesTravelUpToWhatTheTerminalKeeps)
{
    ZshSession zsh;
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    // The colon builtin ignores its arguments, so the line does nothing however long it is. It has
    // 2 + 3000 + 1 + 3000 = 6003 characters in 6005 bytes, because the euro sign takes three
    // bytes.
    const std::string typed = ": " + std::string(3000, 'x') + "€" + std::string(3000, 'y');
    const size_t from = zsh.reportCount();
    ASSERT_TRUE(zsh.run(typed));
    const std::vector<ShellEvent> events = zsh.events(from);
    // Cutting at 4096 characters keeps the colon and blank, all 3000 x, the euro sign and 1093 y,
    // which is 4098 bytes. A limit counted in bytes would end two characters earlier.
    ASSERT_FALSE(events.empty());
    // 4096 characters, not bytes: the multi-byte character stays whole.
    EXPECT_EQ(events[0], ShellEvent::currentCommand(QString::fromStdString(typed).left(4096)));
}

TEST(ZshReports, EmptyReturnStartsNoCommand)
{
    ZshSession zsh;
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    const size_t from = zsh.reportCount();
    // run() cannot be used here: it waits for a command's end, which an empty line never sends,
    // and would fail after the full kWait.
    zsh.type("\r");
    // Prompts are counted from the start of the session, so 2 means one more than the first
    // prompt.
    ASSERT_TRUE(zsh.waitForPrompts(2));
    EXPECT_EQ(zsh.events(from), (std::vector<ShellEvent>{ShellEvent::promptStart(), ShellEvent::inputStart()}));
}

TEST(ZshReports, SshCommandReportsItsHostWhileItRuns)
{
    ZshSession zsh;
    // Stands in for ssh, so that nothing leaves the machine.
    zsh.writeUserFile(".zshrc", "ssh() { return 0 }\n");
    // The shell reads .zshrc while starting, so the file is written before this. Inside the shell
    // the function takes precedence over any ssh program on the path.
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    struct Case {
        std::string line;
        std::optional<QString> host;
        SSH::Options options = {}; // what ssh needs besides the host to reach the same machine
    };
    // The shell's own view of its home and working folder, as ssh would resolve a key's path.
    const QString home = QString::fromStdString(zsh.home().string());
    // The options list port, key file and jump host. The first of several -i or -o Port values
    // wins, so "-oport=2200 -o Port=9" gives 2200, but -p beats -o Port even when it comes later,
    // so "-o Port=2222 -p 2022" gives 2022. Option names match whole and in either case: Ports and
    // PortX set nothing. A malformed port or jump host, a bracketed address or a line without a
    // host yields no ssh report at all.
    const std::vector<Case> cases{
        {"ssh deploy@web-01", QStringLiteral("deploy@web-01")},
        {"ssh -p 2222 -i ~/.ssh/id deploy@web-01 uptime",
         QStringLiteral("deploy@web-01"),
         {"2222", home + "/.ssh/id", ""}},
        {"ssh -l ops db.internal", QStringLiteral("ops@db.internal")},
        {"ssh -l ops -p2200 -J jump@gw:22,bastion -i /k/id_a -i /k/id_b db.internal",
         QStringLiteral("ops@db.internal"),
         {"2200", "/k/id_a", "jump@gw:22,bastion"}},
        {"ssh -i 'my key' -- web-01", QStringLiteral("web-01"), {"", home + "/my key", ""}},
        {"TERM=xterm noglob ssh -A -oBatchMode=yes gw", QStringLiteral("gw")},
        {"ssh ssh://admin@gw:22", QStringLiteral("admin@gw"), {"22", "", ""}},
        {"ssh -o Port=2222 host", QStringLiteral("host"), {"2222", "", ""}},
        {"ssh -oport=2200 -o Port=9 -A host", QStringLiteral("host"), {"2200", "", ""}},
        {"ssh -o 'Port 2201' host", QStringLiteral("host"), {"2201", "", ""}},
        {"ssh -o Port=2222 -p 2022 host", QStringLiteral("host"), {"2022", "", ""}},
        {"ssh -o Ports=1 -o PortX=2 host", QStringLiteral("host")},
        {"ssh -o Port=x host", std::nullopt},
        {"ssh 'admin@[::1]'", std::nullopt},
        {"ssh -p '22;x' gw", std::nullopt},
        {"ssh -J 'gw x' db", std::nullopt},
        {"ssh -V", std::nullopt},
    };
    // All cases share one shell, which works because none of them changes its folder or redefines
    // the function.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const size_t from = zsh.reportCount();
        ASSERT_TRUE(zsh.run(c.line));
        std::vector<ShellEvent> expected{ShellEvent::currentCommand(QString::fromStdString(c.line))};
        // The host is announced before the output start, so it is known before the command prints.
        // With a host eight events are expected, without one six, because the closing ssh event is
        // left out as well.
        if (c.host)
            expected.push_back(ShellEvent::ssh(c.host, c.options));
        expected.push_back(ShellEvent::outputStart());
        expected.push_back(ShellEvent::commandEnd(0));
        if (c.host)
            expected.push_back(ShellEvent::ssh(std::nullopt));   // the session is over
        expected.push_back(ShellEvent::cwd(canonicalHome(zsh))); // whatever the remote shell said
        expected.push_back(ShellEvent::promptStart());
        expected.push_back(ShellEvent::inputStart());
        EXPECT_EQ(zsh.events(from), expected);
    }
}

// A remote shell that names its folder with a local host name moves the terminal's folder: once the
// session is over the shell says where it is again, though its own folder did not change.
TEST(ZshReports, TheDirectoryIsReportedAgainAfterAnSshSession)
{
    ZshSession zsh;
    // Stands in for ssh: the remote shell's report, then its exit.
    zsh.writeUserFile(".zshrc", "ssh() { printf '\\e]7;file://%s/var/log\\a' \"$REMOTE_HOST\" }\n");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    ASSERT_TRUE(zsh.run("cd /tmp"));
    const QString tmp = QString::fromStdString(std::filesystem::canonical("/tmp").string());
    for (const QString& host : {QStringLiteral("localhost"), LocalCwd::hostName(), QString()}) {
        SCOPED_TRACE(host.toStdString());
        // The assignment is a command with reports of its own, so the starting index is taken only
        // after it.
        ASSERT_TRUE(zsh.run("REMOTE_HOST=" + host.toStdString()));
        const size_t from = zsh.reportCount();
        ASSERT_TRUE(zsh.run("ssh web-01"));
        // The remote folder arrives while the command runs, so it stands before the end; the
        // shell's own folder follows the closing ssh event and is the last one the terminal hears.
        EXPECT_EQ(zsh.events(from),
                  (std::vector<ShellEvent>{ShellEvent::currentCommand(QStringLiteral("ssh web-01")),
                                           ShellEvent::ssh(QStringLiteral("web-01")), ShellEvent::outputStart(),
                                           ShellEvent::cwd(QStringLiteral("/var/log")), ShellEvent::commandEnd(0),
                                           ShellEvent::ssh(std::nullopt), ShellEvent::cwd(tmp),
                                           ShellEvent::promptStart(), ShellEvent::inputStart()}));
    }
}

// Whatever reached a remote shell (a function around ssh, a script, a jump host), the folder it named is
// replaced by the shell's own at the next prompt.
TEST(ZshReports, TheDirectoryIsReportedAgainAfterAnyCommand)
{
    ZshSession zsh;
    // A wrapper the integration cannot know for ssh: the remote shell's report, then its exit.
    zsh.writeUserFile(".zshrc", "s() { printf '\\e]7;file://%s/etc\\a' \"$HOST\" }\n");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    ASSERT_TRUE(zsh.run("cd /tmp"));
    const QString tmp = QString::fromStdString(std::filesystem::canonical("/tmp").string());
    // The repeated line shows that the folder is sent again even when the shell's previous report
    // named the same one. The other two put the function in a pipeline and after another command.
    for (const char* line : {"s web-01", "s web-01", "s web-01 | cat", "print x; s"}) {
        SCOPED_TRACE(line);
        const size_t from = zsh.reportCount();
        ASSERT_TRUE(zsh.run(line));
        const std::vector<ShellEvent> events = zsh.events(from);
        std::vector<QString> folders;
        for (const ShellEvent& e : events)
            if (e.kind == ShellEvent::Kind::cwd)
                folders.push_back(e.text);
        EXPECT_EQ(folders, (std::vector<QString>{QStringLiteral("/etc"), tmp}));
        ASSERT_GE(events.size(), 3u);
        // Counted from the back because the directory, prompt start and input start close every
        // round, whatever the command printed before them.
        EXPECT_EQ(events[events.size() - 3], ShellEvent::cwd(tmp)) << "the shell's own folder comes last";
    }
}

TEST(ZshReports, ControlReportsCarryTheSessionTokenOnly)
{
    ZshSession zsh;
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    for (const char* line : {"quor drawer", "quor widget 5 cam", "tabname x", "quor snap /tmp/a.png"})
        ASSERT_TRUE(zsh.run(line));

    const std::string token = ShellSetup::token().toStdString();
    size_t control = 0;
    // Raw payloads are checked here because parsed events no longer show the token.
    for (const zshtest::Report& r : zsh.reports())
        if (r.code == 7717) {
            ++control;
            EXPECT_TRUE(r.payload.starts_with(token + ";")) << r.payload;
        }
    EXPECT_EQ(control, 5u); // prompt-ready and the four commands

    // Another launch's token: every one of them is refused.
    for (const ShellEvent& e : zsh.events(0, QStringLiteral("0123456789ABCDEF0123456789ABCDEF")))
        if (e.kind == ShellEvent::Kind::control || e.kind == ShellEvent::Kind::promptReady)
            ADD_FAILURE() << "accepted with a wrong token";
}

TEST(ZshReports, ShellOfAnotherLaunchIsRefused)
{
    ZshSession zsh;
    // The shell now signs with this value while events() still parses with ShellSetup::token(), so
    // the two disagree. Waiting for prompts is unaffected, because it counts raw prompt marks.
    zsh.setEnv("QUORTERM_TOKEN", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    const size_t from = zsh.reportCount();
    ASSERT_TRUE(zsh.run("quor drawer"));
    const std::vector<ShellEvent> events = zsh.events(from);
    ASSERT_GE(events.size(), 3u);
    // Events 0 and 1 are the command line and the output start. The refused control report still
    // yields an event, which carries the reason "token".
    EXPECT_EQ(events[2], ShellEvent::rejected(QStringLiteral("token")));
}

TEST(ZshReports, WithoutTokenControlCommandsSayWhyAndSendNothing)
{
    ZshSession zsh;
    zsh.unsetEnv("QUORTERM_TOKEN");
    ASSERT_TRUE(zsh.start());
    ASSERT_TRUE(zsh.waitForPrompts(1));
    ASSERT_TRUE(zsh.run("quor drawer"));
    EXPECT_NE(zsh.screenText().find("quor: not a QuorTerm session (no session token)"), std::string::npos)
        << zsh.screenText();
    EXPECT_EQ(zsh.count(7717, ""), 0u);
    // The command marks do not depend on the token, so run() can still see the command end, here
    // with status 1 because the control command failed.
    EXPECT_EQ(zsh.count(133, "D;1"), 1u);
}
