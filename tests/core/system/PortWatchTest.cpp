// The port list from lsof and ss output, and from both tools against a listener this test opens.
#include "core/system/PortWatch.h"

#include "core/base/Run.h"
#include "support/NamedProcess.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The line that marks real lsof output. The cases below put it first, leave it out or place it
// after warnings, which decides whether the text counts as a table.
const QString lsofHeader = QStringLiteral("COMMAND     PID USER   FD   TYPE DEVICE SIZE/OFF NODE NAME\n");

// Builds one row of ten fields, with the address next to last and "(LISTEN)" at the end, the place
// the parser counts from.
QString lsofLine(const QString& command, int pid, const QString& address, const QString& kind = QStringLiteral("IPv4"))
{
    return QStringLiteral("%1 %2 me   12u  %3 0x1234      0t0  TCP %4 (LISTEN)\n")
        .arg(command)
        .arg(pid)
        .arg(kind, address);
}

// Flattens each row to address|process|pid, so one comparison covers content, count and order, and
// a failure prints readable text.
QStringList ports(const PortList& list)
{
    QStringList out;
    for (const PortRow& row : list.rows)
        out << row.port + u'|' + row.proc + u'|' + row.pid;
    return out;
}

} // namespace

TEST(PortWatch, ReadsLsofTables)
{
    struct Case {
        const char* name;
        QString out;
        // False does not prove a failure: lsof also exits with 1 when nothing listens, or after
        // mere warnings.
        bool ok;
        bool timedOut;
        // Separates "nothing is listening" from "the tool gave no answer", which would otherwise
        // both be an empty list.
        bool available;
        QStringList rows;
    };
    // Silence with a failing exit is a valid empty list, but silence after a timeout is not. Once
    // a header is found, rows count even if the exit status was bad. Rows with the same address
    // and command merge, so node's IPv4 and IPv6 sockets leave only pid 10. Sorting is by text:
    // "*" comes before digits, and "*:10000" before "*:8080" because 1 sorts before 8. A line of
    // nine fields is too short to be a row, and with eleven the address is still next to last.
    const Case cases[] = {
        {"header only", lsofHeader, true, false, true, {}},
        {"nothing listens: lsof exits 1 silently", QString(), false, false, true, {}},
        {"same address and command twice: first pid wins",
         lsofHeader + lsofLine("node", 10, "*:3000") + lsofLine("node", 11, "*:3000", "IPv6"),
         true,
         false,
         true,
         {"*:3000|node|10"}},
        {"text order, not numbers",
         lsofHeader + lsofLine("cupsd", 3, "127.0.0.1:631") + lsofLine("web", 1, "*:8080") +
             lsofLine("big", 2, "*:10000"),
         true,
         false,
         true,
         {"*:10000|big|2", "*:8080|web|1", "127.0.0.1:631|cupsd|3"}},
        {"nine fields skipped, eleven take the next-to-last",
         lsofHeader + "a 1 me 3u IPv4 0x1 0t0 TCP *:1\n" + "b 2 me 3u IPv4 0x1 0t0 TCP extra *:2 (LISTEN)\n",
         true,
         false,
         true,
         {"*:2|b|2"}},
        {"warnings before the header are not rows",
         "lsof: WARNING: can't stat() fuse.gvfsd-fuse file system /run/user/1000/gvfs\n      Output information may be "
         "incomplete.\n" +
             lsofHeader + lsofLine("srv", 5, "127.0.0.1:5432"),
         false,
         false,
         true,
         {"127.0.0.1:5432|srv|5"}},
        {"missing tool: the launch error",
         QStringLiteral("execve: No such file or directory"),
         false,
         false,
         false,
         {}},
        {"error text without a header",
         QStringLiteral("lsof: unsupported option: -x\nlsof 4.95\n usage: ..."),
         false,
         false,
         false,
         {}},
        {"timed out before printing", QString(), false, true, false, {}},
    };
    for (const Case& c : cases) {
        const PortList list = PortWatch::fromLsof({c.out, c.ok, c.timedOut});
        EXPECT_EQ(list.available, c.available) << c.name;
        EXPECT_EQ(ports(list), c.rows) << c.name;
        // An unavailable list must say why. The wording is pinned only for the launch error, which
        // is passed on unchanged.
        if (!c.available) {
            EXPECT_FALSE(list.problem.isEmpty()) << c.name;
        }
    }
    EXPECT_EQ(PortWatch::fromLsof({QStringLiteral("execve: No such file or directory"), false, false}).problem,
              QStringLiteral("execve: No such file or directory"));
}

TEST(PortWatch, ReadsSsTables)
{
    struct Case {
        const char* name;
        QString out;
        bool ok;
        bool available;
        QStringList rows;
    };
    const Case cases[] = {
        {"nothing", QString(), true, true, {}},
        {"any addresses and scopes in lsof's form",
         QStringLiteral(
             "LISTEN 0      4096   127.0.0.53%lo:53        0.0.0.0:*    users:((\"systemd-resolve\",pid=9,fd=14))\n"
             "LISTEN 0      128          0.0.0.0:22        0.0.0.0:*    users:((\"sshd\",pid=7,fd=3))\n"
             "LISTEN 0      128             [::]:22           [::]:*    users:((\"sshd\",pid=7,fd=4))\n"
             "LISTEN 0      5              [::1]:631          [::]:*    "
             "users:((\"cupsd\",pid=3,fd=7),(\"cupsd\",pid=4,fd=7))\n"
             "LISTEN 0      5                  *:9000             *:*    users:((\"web app\",pid=12,fd=7))\n"),
         true,
         true,
         {"*:22|sshd|7", "*:9000|web app|12", "127.0.0.53:53|systemd-resolve|9", "[::1]:631|cupsd|3"}},
        {"other users' sockets carry no process and are left out",
         QStringLiteral("LISTEN 0 128 0.0.0.0:25 0.0.0.0:*\n"),
         true,
         true,
         {}},
        {"failing ss", QStringLiteral("ss: unrecognized option"), false, false, {}},
    };
    for (const Case& c : cases) {
        const PortList list = PortWatch::fromSs({c.out, c.ok, false});
        EXPECT_EQ(list.available, c.available) << c.name;
        EXPECT_EQ(ports(list), c.rows) << c.name;
    }
}

TEST(PortWatch, RowTextCutsAndPadsColumns)
{
    // The address fills 18 columns with no gap of its own, and the process 16 plus a space. In the
    // second row the address is cut right after its last colon, so the port 8443 is lost, and the
    // name is cut to 16 characters.
    EXPECT_EQ(PortWatch::rowText({QStringLiteral("*:8080"), QStringLiteral("node"), QStringLiteral("42")}),
              QStringLiteral("*:8080            node             42"));
    EXPECT_EQ(PortWatch::rowText({QStringLiteral("[fe80::1234:5678]:8443"), QStringLiteral("averyveryverylongname"),
                                  QStringLiteral("7")}),
              QStringLiteral("[fe80::1234:5678]:averyveryverylon 7"));
}

TEST(PortWatch, BothToolsSeeARealListener)
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, so parallel runs don't collide. The real number can
    // only be read once listen() has succeeded.
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(server.serverPort());
    // The listening socket belongs to the test process itself, so both tools have to report this
    // pid.
    const QString pid = QString::number(::getpid());

    struct Case {
        const char* name;
        std::optional<QString> path;
        PortWatch::Command (*command)(const QString&);
    };
    const Case cases[] = {
        {"lsof", Run::which({QStringLiteral("/usr/bin/lsof"), QStringLiteral("/usr/sbin/lsof")}),
         PortWatch::lsofCommand},
        {"ss", Run::which({QStringLiteral("/usr/bin/ss"), QStringLiteral("/bin/ss")}), PortWatch::ssCommand},
    };
    for (const Case& c : cases) {
        // Fatal, because the path is dereferenced on the next line.
        ASSERT_TRUE(c.path) << c.name << " is installed by scripts/install-deps.sh";
        const PortWatch::Command command = c.command(*c.path);
        const Run::Result r = Run::captureBlocking(command.path, command.args, std::nullopt, command.timeout);
        // The exit status is handed on rather than asserted, since lsof can print a good table and
        // still exit with an error.
        const PortList list = PortWatch::parse(command.tool, {r.out, r.ok, false});
        ASSERT_TRUE(list.available) << c.name << ": " << r.out.toStdString();
        // The machine may have other listeners, so one address is looked up instead of comparing
        // the whole list.
        const auto row =
            std::find_if(list.rows.begin(), list.rows.end(), [&](const PortRow& row) { return row.port == address; });
        ASSERT_NE(row, list.rows.end()) << c.name << ": " << r.out.toStdString();
        EXPECT_EQ(row->pid, pid) << c.name;
    }
}

TEST(PortWatch, PrefersLsofAndFallsBackToSs)
{
    const auto command = PortWatch::command();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->tool, PortWatch::Tool::lsof);
    EXPECT_EQ(command->args, (QStringList{"-nP", "-iTCP", "-sTCP:LISTEN"}));
    // -H drops the header, which is why the ss tables above start directly with a row, and -p adds
    // the process that a row can't do without.
    EXPECT_EQ(PortWatch::ssCommand(QStringLiteral("/usr/bin/ss")).args, QStringList{"-Hltnp"});
}

TEST(PortWatch, ReadsLsofsEscapedNamesAsCleanText)
{
    struct Case {
        const char* field;
        QString shown;
    };
    // Escapes are first turned back into bytes, then read as UTF-8, and only then cleaned; in
    // another order the hidden characters would slip through. \xe2\x80\xae becomes U+202E, which
    // reverses text, and is removed, as is the colour code behind ^[. An escape takes exactly two
    // hex digits, so \x20b is a space and a b. A sequence that is no valid escape stays as it was
    // written.
    const Case cases[] = {
        {"node", QStringLiteral("node")},
        {R"(\xe2\x80\xaecn.evil)", QStringLiteral("cn.evil")},
        {R"(caf\xc3\xa9)", QStringLiteral("caf\u00e9")},
        {"^[[31mnc", QStringLiteral("nc")},
        {R"(a\x20b\\x)", QStringLiteral("a b\\x")},
        {R"(tab\tend)", QStringLiteral("tab end")},
        // lsof cut the name inside a character: the piece is dropped, not shown as U+FFFD.
        {R"(caf\xc3)", QStringLiteral("caf")},
        // Nothing left to show: the row keeps a placeholder.
        {R"(\xe2\x80)", QStringLiteral("?")},
        {"^@^?", QStringLiteral("?")},
        {R"(odd\xZZ^)", QStringLiteral("odd\\xZZ^")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortWatch::lsofName(QString::fromUtf8(c.field)), c.shown) << c.field;
}

// lsof cuts a name to nine columns; the process's whole name is taken only where it begins the same.
TEST(PortWatch, TakesTheWholeNameOfANameLsofCut)
{
    struct Case {
        const char* field;
        QByteArray whole;
        QString shown;
    };
    // The comparison is made on decoded bytes: e2 80 begins e2 80 ae, so the whole name is taken
    // and then cleaned like any other. "bash" does not begin with "a-listen" and is refused, as a
    // pid can pass to another process. A matching start is not enough by itself: "node" also
    // begins "node-helper", but it is too short to have been cut.
    const Case cases[] = {
        {R"(\xe2\x80)",
         "\xe2\x80\xae"
         "cn.evil",
         QStringLiteral("cn.evil")},
        {"a-listen", "a-listener-name", QStringLiteral("a-listener-name")},
        // Another process by now, or none: what lsof printed.
        {"a-listen", "bash", QStringLiteral("a-listen")},
        {R"(\xe2\x80)", "", QStringLiteral("?")},
        // Short enough to be whole: never replaced.
        {"node", "node-helper", QStringLiteral("node")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortWatch::lsofName(QString::fromUtf8(c.field), c.whole), c.shown) << c.field;
}

// Real listeners with hostile names, as real lsof prints them.
TEST(PortWatch, AHostileListenerNameShowsCleaned)
{
    const std::optional<QString> lsof = Run::which({QStringLiteral("/usr/bin/lsof"), QStringLiteral("/usr/sbin/lsof")});
    ASSERT_TRUE(lsof) << "lsof is installed by scripts/install-deps.sh";
    struct Case {
        QByteArray name;
        QString shown;
    };
    // "a-listener-name" has 15 bytes, the longest name Linux keeps for a process, so it arrives
    // whole from the kernel though not from lsof.
    const Case cases[] = {
        {"\x1b[31mnc", QStringLiteral("nc")},
        {"a b\\x", QStringLiteral("a b\\x")},
        // lsof keeps nine columns, here the escapes of two bytes of three: the kernel's copy is whole.
        {"\xe2\x80\xae"
         "cn.evil",
         QStringLiteral("cn.evil")},
        {"a-listener-name", QStringLiteral("a-listener-name")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Has to live to the end of the iteration: lsof must see its socket, and parse() gets only
        // the cut name as text, so the whole one must come from the running process.
        const NamedProcess listener(c.name, NamedProcess::Socket::listen);
        ASSERT_NE(listener.port(), 0);
        const PortWatch::Command command = PortWatch::lsofCommand(*lsof);
        const Run::Result r = Run::captureBlocking(command.path, command.args, std::nullopt, command.timeout);
        const PortList list = PortWatch::parse(command.tool, {r.out, r.ok, false});
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(listener.port());
        const auto row =
            std::find_if(list.rows.begin(), list.rows.end(), [&](const PortRow& row) { return row.port == address; });
        ASSERT_NE(row, list.rows.end()) << r.out.toStdString();
        EXPECT_EQ(row->pid, QString::number(listener.pid()));
        EXPECT_EQ(row->proc, c.shown) << r.out.toStdString();
    }
}
