/*
 * Checks the host aliases that SSHConfig::hosts() gathers from .ssh/config under a home directory
 * and from the files it includes. The fixture gives each test a temporary home; write() puts
 * config files there and hosts() then reads them. Results follow the files as they are at the time
 * of the call, so a test can rewrite one and ask again. The tests start with the syntax of Host
 * lines and go on to includes: their order, depth, repeats and the files that must be skipped.
 */
#include "core/network/SSHConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct SSHConfigTest : ::testing::Test {
    QTemporaryDir home;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Opening a file for writing does not create its directory, so .ssh has to exist before
        // the first write().
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".ssh")));
    }

    // Absolute paths are used as they are, others are taken from the temporary home. The file is
    // closed on return, so its text is on disk before hosts() reads it.
    void write(const QString& path, const QByteArray& text)
    {
        QFile file(path.startsWith(u'/') ? path : home.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QStringList hosts() const { return SSHConfig::hosts(home.path()); }
};

} // namespace

TEST_F(SSHConfigTest, HostLines)
{
    struct Case {
        const char* name;
        QByteArray config;
        QStringList expected;
    };
    // The keyword is matched in any case, while aliases that differ in case stay apart. A pattern
    // or negation drops only its own word, so "gw" survives between them.
    const Case cases[] = {
        {"duplicates once", "Host a b a\n", {"a", "b"}},
        {"patterns and negations left out", "Host *.corp gw !old web?\n", {"gw"}},
        {"keyword with =", "HOST=jump\n", {"jump"}},
        {"spaced =", "Host = a b\n", {"a", "b"}},
        {"keyword alone", "Host\n", {}},
        {"indented with tabs", "\tHost\tbox\n  HostName 10.0.0.1\n", {"box"}},
        {"case-sensitive aliases", "Host Web web\n", {"Web", "web"}},
        {"match blocks are not hosts", "Match host x\n  User me\nHost y\n", {"y"}},
        {"CRLF lines", "Host one\r\nHost two\r\n", {"one", "two"}},
        {"comments", "# Host hidden\nHost shown\n", {"shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening for writing empties the file, so no case sees the hosts of the one before.
        write(QStringLiteral(".ssh/config"), c.config);
        EXPECT_EQ(hosts(), c.expected);
    }
}

TEST_F(SSHConfigTest, IncludesAreReadInPlace)
{
    // A bare name is looked up in .ssh and "~/" in the home directory. Included hosts take the
    // place of their Include line, so "more-host" comes before "last" and its repeat on the final
    // line adds nothing.
    write(QStringLiteral(".ssh/config"), "Host first\nInclude ~/extra.conf\nInclude more.conf\nInclude " +
                                             home.filePath("abs.conf").toUtf8() +
                                             "\nInclude conf.d/*\nHost last more-host\n");
    write(QStringLiteral("extra.conf"), "Host from-home\n");
    write(QStringLiteral(".ssh/more.conf"), "Host more-host\n");
    write(QStringLiteral("abs.conf"), "Host absolute\n");
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".ssh/conf.d")));
    // This host is absent from the expected list: an Include with a wildcard is not expanded.
    write(QStringLiteral(".ssh/conf.d/x"), "Host wildcard\n");
    EXPECT_EQ(hosts(), (QStringList{"first", "from-home", "more-host", "absolute", "last"}));
}

TEST_F(SSHConfigTest, IncludesStopThreeLevelsDown)
{
    write(QStringLiteral(".ssh/config"), "Host self\nInclude config\n");
    EXPECT_EQ(hosts(), QStringList{"self"});

    // The main config is the top, l1 to l3 are the three levels below it, and l4 is one too deep.
    write(QStringLiteral(".ssh/config"), "Include l1\n");
    write(QStringLiteral(".ssh/l1"), "Host one\nInclude l2\n");
    write(QStringLiteral(".ssh/l2"), "Host two\nInclude l3\n");
    write(QStringLiteral(".ssh/l3"), "Host three\nInclude l4\n");
    write(QStringLiteral(".ssh/l4"), "Host four\n");
    EXPECT_EQ(hosts(), (QStringList{"one", "two", "three"}));
}

TEST_F(SSHConfigTest, MissingOrUnreadableFilesAddNothing)
{
    EXPECT_TRUE(hosts().isEmpty());
    write(QStringLiteral(".ssh/config"), "Host good\nInclude missing.conf\nInclude bad.conf\n");
    // The byte 0xE9 followed by a line feed is not valid UTF-8, and the file then gives no host at
    // all, not a garbled one.
    write(QStringLiteral(".ssh/bad.conf"), "Host caf\xe9\n");
    EXPECT_EQ(hosts(), QStringList{"good"});
}

// A file that includes itself on every line was read again for each include at every level: a few hundred
// lines meant millions of reads and a frozen host picker.
TEST_F(SSHConfigTest, RepeatedIncludesAreReadOnce)
{
    QByteArray config = "Host self\nInclude other\n";
    for (int i = 0; i < 300; ++i)
        config += "Include config other config\n";
    write(QStringLiteral(".ssh/config"), config);
    // "deeper" can be reached only through this file, so skipping repeats must not skip what a
    // first read finds.
    write(QStringLiteral(".ssh/other"), "Host other\nInclude config\nInclude deeper\n");
    write(QStringLiteral(".ssh/deeper"), "Host deeper\n");
    EXPECT_EQ(hosts(), (QStringList{"self", "other", "deeper"}));
}

// An include may name anything: only regular files of sensible size are read, so a device, a FIFO
// without a writer or a huge file cannot stall the picker or fill memory.
TEST_F(SSHConfigTest, IncludesReadOnlyRegularFilesOfSensibleSize)
{
    // The Host line stands at the very start, so reading just the beginning of the file would
    // still list "huge". The file has to be skipped whole.
    QByteArray huge = "Host huge\n";
    huge += QByteArray(2 * 1024 * 1024, '#');
    write(QStringLiteral(".ssh/huge"), huge);
    write(QStringLiteral(".ssh/config"), "Host first\nInclude huge\nInclude /dev/null\nHost last\n");
    EXPECT_EQ(hosts(), (QStringList{"first", "last"}));
}
