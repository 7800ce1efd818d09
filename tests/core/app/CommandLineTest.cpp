/*
 * Checks the way from the program's arguments to a launch, and from there to a copy that is
 * already running. parse() turns arguments and a start folder into an action, a launch and a
 * message; commandStart() finds where the options end and the command begins. encodeRequest()
 * packs a launch into one line of text and decodeRequest() unpacks it, giving nothing for a line
 * that breaks the rules. Most parse cases run against a temporary folder, so relative paths have a
 * known base.
 */
#include "core/app/CommandLine.h"

#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Initialising a variable at namespace scope registers the environment before the tests are
// started, which is when gtest needs it. gtest also takes ownership, so the object must not be
// deleted here.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

using Action = CommandLine::Parsed::Action;

// A start folder with a sub-folder "sub" and an executable script "run.sh".
struct StartFolder {
    QTemporaryDir dir;
    StartFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        QDir(dir.path()).mkdir(QStringLiteral("my folder"));
        QFile script(dir.filePath(QStringLiteral("run.sh")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\necho hi\n");
        // A newly written file has no execute right, and without it ./run.sh would not count as a
        // command that can be run.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QString path(const QString& name = {}) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }
};

// Looks the shell up on the PATH, as the expected command has to carry the full path and that
// differs between systems.
QString sh()
{
    return QStandardPaths::findExecutable(QStringLiteral("sh"));
}

} // namespace

TEST(CommandLine, ParsesWhatATerminalIsGiven)
{
    StartFolder start;
    const QString home = start.path();
    struct Case {
        QStringList args;
        Action action;
        QStringList command;
        std::optional<QString> folder;
        // Only a fragment is compared, so the rest of a message can be reworded freely. Left
        // empty, it means that the message is not checked.
        QString error = {}; // a piece of the message
        std::optional<QString> title = {};
    };
    // A command without a folder option gets the start folder, while a launch with neither a
    // command nor a folder leaves the folder unset. An empty title is still a title and differs
    // from none. Relative folders and programs are resolved against the start folder, and
    // /tmp/../tmp is cleaned to /tmp. In the escaped one-word case the splitter yields five parts:
    // the shell, -c, say "hi" $x, a b, and an empty argument from the two single quotes. An error
    // leaves the launch without command, folder or title.
    const QList<Case> cases{
        {{}, Action::Run, {}, std::nullopt},
        {{"-e", "sh", "-c", "echo ok > f"}, Action::Run, {sh(), "-c", "echo ok > f"}, home},
        // Options after -e belong to the command, a folder option there included.
        {{"-e", "sh", "--working-directory", "/", "-e", "x"},
         Action::Run,
         {sh(), "--working-directory", "/", "-e", "x"},
         home},
        {{"--", "sh", "-l"}, Action::Run, {sh(), "-l"}, home},
        {{"--working-directory", "sub", "-e", "sh"}, Action::Run, {sh()}, home + "/sub"},
        {{"--working-directory=/tmp/../tmp"}, Action::Run, {}, QString("/tmp")},
        {{"--working-directory", "my folder"}, Action::Run, {}, home + "/my folder"},
        // One word with blanks is a command line to split; a file of that name is run as it is.
        {{"-e", "sh -c 'echo a b'"}, Action::Run, {sh(), "-c", "echo a b"}, home},
        {{"-e", R"(sh -c "say \"hi\" \$x" a\ b '')"}, Action::Run, {sh(), "-c", R"(say "hi" $x)", "a b", ""}, home},
        {{"-e", "sh -c 'open"}, Action::Error, {}, std::nullopt, "Unbalanced quotes"},
        {{"-e", "./run.sh", "x"}, Action::Run, {home + "/run.sh", "x"}, home},
        {{"-esh"}, Action::Run, {sh()}, home},
        // -T names the tab, as x-terminal-emulator callers may ask.
        {{"-T", "build", "-e", "sh"}, Action::Run, {sh()}, home, {}, QString("build")},
        {{"--title=-e", "--", "sh"}, Action::Run, {sh()}, home, {}, QString("-e")},
        {{"-T", ""}, Action::Run, {}, std::nullopt, {}, QString("")},
        {{"--help"}, Action::Help, {}, std::nullopt},
        {{"-h"}, Action::Help, {}, std::nullopt},
        {{"--version"}, Action::Version, {}, std::nullopt},
        {{"-e"}, Action::Error, {}, std::nullopt, "-e needs a command"},
        {{"--"}, Action::Error, {}, std::nullopt, "-- needs a command"},
        {{"-e", ""}, Action::Error, {}, std::nullopt, "-e needs a command"},
        {{"-e", "no-such-program-quorterm"}, Action::Error, {}, std::nullopt, "Command not found"},
        {{"-e", "./missing.sh"}, Action::Error, {}, std::nullopt, "Command not found"},
        {{"--working-directory", "nowhere"}, Action::Error, {}, std::nullopt, "No such folder: nowhere"},
        {{"--working-directory"}, Action::Error, {}, std::nullopt, "working-directory"},
        {{"--working-directory="}, Action::Error, {}, std::nullopt, "needs a folder"},
        {{"--frobnicate"}, Action::Error, {}, std::nullopt, "frobnicate"},
        {{"vim"}, Action::Error, {}, std::nullopt, "Unexpected argument 'vim'"},
    };
    for (const Case& c : cases) {
        // The first entry stands for the program's own name, as in the arguments a process
        // receives, and is not parsed as an option.
        const CommandLine::Parsed p = CommandLine::parse(QStringList{"quorterm"} + c.args, home);
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(p.action, c.action) << p.message.toStdString();
        EXPECT_EQ(p.launch.command, c.command);
        EXPECT_EQ(p.launch.workingDirectory, c.folder);
        EXPECT_EQ(p.launch.title, c.title);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(p.message.contains(c.error)) << p.message.toStdString();
        }
    }
}

TEST(CommandLine, TheCommandStartsAtTheFirstEOrDoubleDashThatIsNoValue)
{
    struct Case {
        QStringList args;
        qsizetype start;
    };
    // An option that takes a value swallows the next argument, even one that looks like a
    // separator. In the third case --working-directory at index 1 takes -e at 2, so the command
    // starts at the -- at index 3. With no separator the result is the number of arguments, as
    // with -T's long form followed by -e. A word such as -style merely contains an e and does not
    // start a command.
    const QList<Case> cases{
        {{"quorterm"}, 1},
        {{"quorterm", "-e", "sh"}, 1},
        {{"quorterm", "--working-directory", "-e", "--", "x"}, 3},
        {{"quorterm", "-T", "--", "-e", "sh", "--"}, 3},
        {{"quorterm", "--title", "-e"}, 3},
        {{"quorterm", "-style", "x"}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine::commandStart(c.args), c.start) << c.args.join(u' ').toStdString();
}

TEST(CommandLine, TheHelpNamesEveryOption)
{
    const CommandLine::Parsed p = CommandLine::parse({"quorterm", "--help"}, QDir::homePath());
    ASSERT_EQ(p.action, Action::Help);
    // The list is kept by hand, so a new option is covered only once its text is added here.
    for (const char* piece : {"-e <command>", "--working-directory <dir>", "-T, --title <title>", "--hold", "--help",
                              "--version", "-- command"})
        EXPECT_TRUE(p.message.contains(QLatin1String(piece))) << piece << "\n" << p.message.toStdString();
}

TEST(CommandLine, ARequestCrossesToTheRunningCopyIntact)
{
    const CommandLine::Launch launch{
        {"/bin/sh", "-c", "echo 'ü' \"$HOME\"\nnext"}, QStringLiteral("/tmp/a b"), QStringLiteral("ünï")};
    const QByteArray line = CommandLine::encodeRequest(launch);
    EXPECT_TRUE(line.startsWith("open "));
    EXPECT_TRUE(line.endsWith('\n'));
    // One of the arguments contains a line break itself. The count shows that it is encoded and
    // cannot end the request early, since the line end is what closes a request.
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_EQ(CommandLine::decodeRequest(line), launch);

    // The fields left out must come back as unset, not as empty values, for the two launches to
    // compare equal.
    const CommandLine::Launch folderOnly{{}, QStringLiteral("/srv")};
    EXPECT_EQ(CommandLine::decodeRequest(CommandLine::encodeRequest(folderOnly)), folderOnly);
}

// The caller's environment and --hold travel with the command to the running copy.
TEST(CommandLine, TheCallersEnvironmentAndHoldCrossWithTheCommand)
{
    // The variables are picked for their awkward values: an empty one, one with a colon, one with
    // both a line break and a second '=', and one outside ASCII. A decoder that split at the wrong
    // sign would lose part of MULTI.
    const CommandLine::Launch launch{{"/bin/sh", "-c", "echo $FOO"},
                                     QStringLiteral("/tmp"),
                                     std::nullopt,
                                     QStringList{"FOO=x", "EMPTY=", "PATH=/usr/bin:/bin", "MULTI=a\nb=c", "UTF=ünï"},
                                     true};
    EXPECT_EQ(CommandLine::decodeRequest(CommandLine::encodeRequest(launch)), launch);

    // An environment too large for the channel is left behind rather than the command.
    CommandLine::Launch huge = launch;
    // The value alone is as long as the whole limit, so with its name and the encoding it cannot
    // fit.
    huge.environment = QStringList{QStringLiteral("BIG=") + QString(CommandLine::maxRequestBytes, u'x')};
    const QByteArray line = CommandLine::encodeRequest(huge);
    EXPECT_LE(line.size(), CommandLine::maxRequestBytes);
    // The rest of the launch, hold included, must arrive unchanged; only the environment may be
    // missing, and it must be unset rather than an empty list.
    CommandLine::Launch withoutEnvironment = huge;
    withoutEnvironment.environment.reset();
    EXPECT_EQ(CommandLine::decodeRequest(line), withoutEnvironment);
}

TEST(CommandLine, HoldIsAnOptionBeforeTheCommand)
{
    StartFolder start;
    struct Case {
        QStringList args;
        bool hold;
        QStringList command;
    };
    // The same word means two things by its place: before -e or -- it sets the flag, after it the
    // word is handed to the command and the flag stays off.
    const QList<Case> cases{
        {{"--hold", "-e", "sh"}, true, {sh()}},
        {{"-e", "sh"}, false, {sh()}},
        {{"-e", "sh", "--hold"}, false, {sh(), "--hold"}}, // the command's own
        {{"--hold", "--", "sh"}, true, {sh()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CommandLine::Parsed p = CommandLine::parse(QStringList{"quorterm"} + c.args, start.path());
        EXPECT_EQ(p.action, Action::Run) << p.message.toStdString();
        EXPECT_EQ(p.launch.hold, c.hold);
        EXPECT_EQ(p.launch.command, c.command);
        EXPECT_EQ(p.launch.environment, std::nullopt) << "the program adds the caller's, not the parser";
    }
}

TEST(CommandLine, AMalformedRequestIsRefused)
{
    // Wraps any JSON text in the outer form of a request, so that these cases get past the prefix,
    // the base64 and the line end and fail on their content.
    auto line = [](const QByteArray& json) { return "open " + json.toBase64() + '\n'; };
    // Rows about the environment or hold mostly carry a command that is valid by itself, so only
    // the field under test can cause the refusal. The chopped row is a complete request short of
    // its line end, as a partly received one would be. The doubled backslash leaves the escape for
    // the JSON reader, which turns it into a NUL character; an argument or variable handed to a
    // process would end there. The row longer than maxRequestBytes is well formed and too big.
    const QList<QByteArray> bad{
        "show\n",
        "open !!!\n",
        line("[1,2]"),
        line("{\"command\":\"sh\"}"),
        line("{\"command\":[1]}"),
        line("{\"command\":[\"sh\"]}"),                      // not absolute
        line("{\"command\":[\"/bin/sh\"],\"cwd\":\"tmp\"}"), // not absolute
        line("{\"cwd\":7}"),
        line("{\"title\":[]}"),
        line("{}"), // asks for nothing
        line("{\"command\":[\"/bin/sh\",\"a\\u0000b\"]}"),
        CommandLine::encodeRequest({{"/bin/sh"}, QStringLiteral("/")}).chopped(1), // no line end
        line("{\"command\":[\"/bin/sh\",\"" + QByteArray(CommandLine::maxRequestBytes, 'x') + "\"]}"),
        line("{\"command\":[\"/bin/sh\"],\"env\":\"FOO=x\"}"),
        line("{\"command\":[\"/bin/sh\"],\"env\":[7]}"),
        line("{\"command\":[\"/bin/sh\"],\"env\":[\"FOO\"]}"), // no value
        line("{\"command\":[\"/bin/sh\"],\"env\":[\"=x\"]}"),  // no name
        line("{\"command\":[\"/bin/sh\"],\"env\":[\"A=\\u0000\"]}"),
        line("{\"cwd\":\"/tmp\",\"env\":[\"FOO=x\"]}"), // an environment without a command
        line("{\"command\":[\"/bin/sh\"],\"hold\":\"yes\"}"),
    };
    // The text is shortened because one request exceeds the size limit and would flood the output
    // of a failure.
    for (const QByteArray& request : bad)
        EXPECT_EQ(CommandLine::decodeRequest(request), std::nullopt) << request.left(80).toStdString();
}
