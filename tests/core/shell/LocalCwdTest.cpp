/*
 * Checks which host names count as this machine, and how a folder reported as a file URL or a bare
 * path becomes a local path or nullopt. Host matching is tested by itself first and then through
 * the URL parser, which relies on the same idea of a local host. The local name is passed in as an
 * argument, so only the host name test depends on the machine it runs on. The tables are walked
 * row by row, with a trace that names the failing row.
 */
#include "core/shell/LocalCwd.h"

#include "ShellPrinters.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(LocalCwd, HostNameIsTheSystemsUnchanged)
{
    // The buffer starts zeroed and the call is told it is one byte shorter, so a terminator
    // remains even when the name fills the space.
    char buffer[256] = {};
    ASSERT_EQ(gethostname(buffer, sizeof buffer - 1), 0);
    EXPECT_EQ(LocalCwd::hostName(), QString::fromUtf8(buffer));
}

TEST(LocalCwd, LoopbackAndEmptyHostsAreAlwaysLocal)
{
    for (const char* host : {"", "localhost", "LOCALHOST", "127.0.0.1", "::1"}) {
        // The empty local name shows that loopback hosts match even when the machine's own name is
        // unknown.
        for (const char* local : {"", "studio", "studio.example.com"}) {
            SCOPED_TRACE(std::string(host) + " on " + local);
            EXPECT_TRUE(LocalCwd::isLocal(QString::fromUtf8(host), QString::fromUtf8(local)));
        }
    }
}

TEST(LocalCwd, IsLocalComparesNamesCaseInsensitively)
{
    struct Case {
        const char* host;
        const char* local;
        bool expected;
    };
    const std::vector<Case> cases{
        {"studio", "", false},
        {"studio", "studio", true},
        {"Studio", "STUDIO", true},
        {"studio.example.com", "studio", true},
        {"studio", "studio.example.com", true},
        {"STUDIO.Example.COM", "studio.example.com", true},
        {"studio.example.com.", "studio.example.com", true},
        {"studio.lan", "studio.local", false}, // two qualified names must match whole
        {"web.a.com", "web.b.org", false},
        {"10.0.0.5", "10.0.0.7", false},
        {"studio2", "studio", false},
        {"other", "studio.example.com", false},
        {"other.example.com", "studio", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.host) + " on " + row.local);
        EXPECT_EQ(LocalCwd::isLocal(QString::fromUtf8(row.host), QString::fromUtf8(row.local)), row.expected);
    }
}

TEST(LocalCwd, PathAcceptsLocalFileUrls)
{
    struct Case {
        const char* name;
        QString payload;
        std::optional<QString> expected;
    };
    // The leading slash counts towards the limit: 1 + (maxPathLength - 1) characters is exactly
    // the longest path accepted.
    const QString longest = u'/' + QString(LocalCwd::maxPathLength - 1, u'a');
    // The replace applies to the run of letters before the slash is joined on, so the first letter
    // becomes the emoji. That emoji takes two UTF-16 units, which makes 4096 units for 4095
    // characters: the limit must count characters, not QString::size().
    const QString emojiPath =
        u'/' + QString(LocalCwd::maxPathLength - 1, u'a').replace(0, 1, QStringLiteral("\U0001F600"));
    // Control characters are judged after unescaping, so %0A, %00 and %7F are refused just like a
    // raw tab. When the escapes cannot be decoded, as with %ZZ or %FF, the path is kept as written
    // instead of being refused.
    const std::vector<Case> cases{
        {"escaped space", "file://localhost/Users/me/My%20Dir", QStringLiteral("/Users/me/My Dir")},
        {"empty host", "file:///tmp", QStringLiteral("/tmp")},
        {"own host name", "file://studio/srv/data", QStringLiteral("/srv/data")},
        {"own qualified name", "file://studio.example.com/srv", QStringLiteral("/srv")},
        {"root", "file://localhost/", QStringLiteral("/")},
        {"UTF-8 escapes", "file:///caf%C3%A9", QStringLiteral("/caf\u00e9")},
        {"malformed escape kept", "file:///tmp/%ZZ", QStringLiteral("/tmp/%ZZ")},
        {"escape not UTF-8 kept", "file:///tmp/%FF", QStringLiteral("/tmp/%FF")},
        {"C1 character allowed", QStringLiteral("file:///tmp/a\u0085b"), QStringLiteral("/tmp/a\u0085b")},
        {"4095 characters", "file://" + longest, longest},
        {"4095 characters, one an emoji", "file://" + emojiPath, emojiPath},
        {"4096 characters", "file://" + longest + u'a', std::nullopt},
        {"another machine", "file://elsewhere/tmp", std::nullopt},
        {"another qualified machine", "file://studio.other.org/tmp", std::nullopt},
        {"no slash after host", "file://localhost", std::nullopt},
        {"nothing after scheme", "file://", std::nullopt},
        {"upper-case scheme", "FILE://localhost/tmp", std::nullopt},
        {"other scheme", "http://localhost/tmp", std::nullopt},
        {"bare path", "/tmp", std::nullopt},
        {"escaped line feed", "file:///tmp/a%0Ab", std::nullopt},
        {"escaped NUL", "file:///tmp/a%00b", std::nullopt},
        {"escaped DEL", "file:///tmp/a%7Fb", std::nullopt},
        {"raw tab", "file:///tmp/a\tb", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LocalCwd::path(row.payload, QStringLiteral("studio.example.com")), row.expected);
    }
}

TEST(LocalCwd, PathWithoutALocalNameAcceptsOnlyLoopback)
{
    EXPECT_EQ(LocalCwd::path(QStringLiteral("file://localhost/tmp"), QString()), QStringLiteral("/tmp"));
    // With no local name there is nothing to compare studio with, so a named host is refused.
    EXPECT_EQ(LocalCwd::path(QStringLiteral("file://studio/tmp"), QString()), std::nullopt);
}

TEST(LocalCwd, AReportedBarePathIsTakenAsSentUnderTheSameLimits)
{
    const QString host = QStringLiteral("studio");
    struct Row {
        const char* name;
        QString report;
        std::optional<QString> expected;
    };
    // The same text a%20b keeps its escape in a bare path but becomes "a b" in a URL. The too long
    // row has one slash plus maxPathLength letters, one character over the limit.
    const Row rows[] = {
        {"bare path", QStringLiteral("/srv/a%20b"), QStringLiteral("/srv/a%20b")},
        {"local URL", QStringLiteral("file://studio/srv/a%20b"), QStringLiteral("/srv/a b")},
        {"remote URL", QStringLiteral("file://elsewhere/srv"), std::nullopt},
        {"relative", QStringLiteral("srv"), std::nullopt},
        {"control character", QStringLiteral("/srv/\x01"), std::nullopt},
        {"too long", u'/' + QString(LocalCwd::maxPathLength, u'a'), std::nullopt},
        {"longest", u'/' + QString(LocalCwd::maxPathLength - 1, u'a'),
         u'/' + QString(LocalCwd::maxPathLength - 1, u'a')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LocalCwd::reportedPath(row.report, host), row.expected);
    }
}
