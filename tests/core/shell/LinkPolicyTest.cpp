#include "core/shell/LinkPolicy.h"

#include "ShellPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace LinkPolicy {
inline void PrintTo(const Decision& decision, std::ostream* os)
{
    switch (decision.kind) {
    case Decision::Kind::open:
        *os << "open(" << decision.url.toString().toStdString() << ")";
        break;
    case Decision::Kind::reveal:
        *os << "reveal(" << decision.url.toString().toStdString() << ")";
        break;
    case Decision::Kind::blocked:
        *os << "blocked(\"" << decision.reason.toStdString() << "\")";
        break;
    }
}
} // namespace LinkPolicy

using LinkPolicy::Decision;

namespace {

const QString notFound = QStringLiteral("file not found");
const QString oversized = QStringLiteral("empty or oversized link");

QString notOpened(const QString& scheme)
{
    return scheme + QStringLiteral(": links are not opened from terminal output");
}

// A folder of real files; the default predicates look at the disk.
class LinkPolicyFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        make(QStringLiteral("notes.txt"));
        make(QStringLiteral("deploy.sh"));
        make(QStringLiteral("Build.SH"));
        make(QStringLiteral("runme"), QFileDevice::ExeOwner);
        make(QStringLiteral("Tool.app/Contents/Info.txt"));
        make(QStringLiteral("editor.desktop"));
        make(QStringLiteral("Player.AppImage"));
        make(QStringLiteral("driver-setup.run"));
        make(QStringLiteral("main.c"));
        make(QStringLiteral("odd.c:7"));
        make(QStringLiteral("odd.c"));
        make(QStringLiteral("with space.txt"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("folder.d")));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

private:
    void make(const QString& name, QFileDevice::Permissions extra = {})
    {
        const QString file = path(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x\n");
        out.close();
        ASSERT_TRUE(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(LinkPolicy, WebAndMailLinks)
{
    struct Case {
        const char* link;
        Decision expected;
    };
    const std::vector<Case> cases{
        {"  https://example.com/docs?q=1  ", Decision::open(QUrl(QStringLiteral("https://example.com/docs?q=1")))},
        {"\thttp://example.com\n", Decision::open(QUrl(QStringLiteral("http://example.com")))},
        {"HTTPS://Example.com/", Decision::open(QUrl(QStringLiteral("HTTPS://Example.com/")))},
        {"mailto:someone@example.com", Decision::open(QUrl(QStringLiteral("mailto:someone@example.com")))},
        {"http:///etc/passwd", Decision::blocked(QStringLiteral("link without a host"))},
        {"https://", Decision::blocked(QStringLiteral("link without a host"))},
        {"ssh://root@example.com", Decision::blocked(notOpened(QStringLiteral("ssh")))},
        {"javascript:alert(1)", Decision::blocked(notOpened(QStringLiteral("javascript")))},
        {"VNC://host", Decision::blocked(notOpened(QStringLiteral("vnc")))},
        {"main.c:42", Decision::blocked(notOpened(QStringLiteral("main.c")))},
        {"", Decision::blocked(oversized)},
        {"   \n\t ", Decision::blocked(oversized)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(LinkPolicy::decide(QString::fromUtf8(row.link)), row.expected);
    }
}

TEST(LinkPolicy, LengthLimitIsInCharacters)
{
    const QString prefix = QStringLiteral("https://example.com/");
    const QString exact = prefix + QString(LinkPolicy::maxLength - prefix.size(), u'a');
    EXPECT_EQ(LinkPolicy::decide(exact), Decision::open(QUrl(exact)));
    EXPECT_EQ(LinkPolicy::decide(exact + u'a'), Decision::blocked(oversized));
    EXPECT_EQ(LinkPolicy::decide(QStringLiteral("  ") + exact + QStringLiteral("  ")), Decision::open(QUrl(exact)));
}

TEST(LinkPolicy, PathsThatAreNotAbsoluteAreNeverFound)
{
    const auto everything = [](const QString&) { return true; };
    for (const char* link : {"notes.txt", "./notes.txt", "C:\\Windows\\notepad.exe", "c:/boot.ini"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(LinkPolicy::decide(QString::fromUtf8(link), everything, everything), Decision::blocked(notFound));
    }
}

TEST_F(LinkPolicyFiles, LocalFilesOpenOrAreRevealed)
{
    struct Case {
        QString link;
        Decision expected;
    };
    const std::vector<Case> cases{
        {path("notes.txt"), Decision::open(url("notes.txt"))},
        {url("notes.txt").toString(), Decision::open(url("notes.txt"))},
        {url("with space.txt").toString(), Decision::open(url("with space.txt"))},
        {path("folder.d"), Decision::open(url("folder.d"))},
        {path("deploy.sh"), Decision::reveal(url("deploy.sh"))},
        {path("Build.SH"), Decision::reveal(url("Build.SH"))},
        {path("runme"), Decision::reveal(url("runme"))},
        {url("Tool.app").toString(), Decision::reveal(url("Tool.app"))},
        {path("Tool.app/Contents/Info.txt"), Decision::reveal(url("Tool.app/Contents/Info.txt"))},
        {path("editor.desktop"), Decision::reveal(url("editor.desktop"))},
        {path("Player.AppImage"), Decision::reveal(url("Player.AppImage"))},
        {path("driver-setup.run"), Decision::reveal(url("driver-setup.run"))},
        {path("missing.txt"), Decision::blocked(notFound)},
        {url("missing.txt").toString(), Decision::blocked(notFound)},
        {QStringLiteral("file:relative.txt"), Decision::blocked(notFound)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.link.toStdString());
        EXPECT_EQ(LinkPolicy::decide(row.link), row.expected);
    }
}

TEST_F(LinkPolicyFiles, LineAndColumnSuffixesAreDroppedOnlyWhenNeeded)
{
    struct Case {
        QString link;
        Decision expected;
    };
    const std::vector<Case> cases{
        {path("main.c:12"), Decision::open(url("main.c"))},
        {path("main.c:12:5"), Decision::open(url("main.c"))},
        {path("deploy.sh:3"), Decision::reveal(url("deploy.sh"))},
        {path("odd.c:7"), Decision::open(url("odd.c:7"))}, // a file really named so wins
        {path("main.c:12:5:1"), Decision::blocked(notFound)},
        {path("main.c:x"), Decision::blocked(notFound)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.link.toStdString());
        EXPECT_EQ(LinkPolicy::decide(row.link), row.expected);
    }
}

TEST(LinkPolicy, TildeIsTheHomeFolder)
{
    const QString home = QDir::homePath();
    const QString name = QStringLiteral("quorterm-link-test.txt");
    // The predicates stand in for the disk so the real home folder is left alone.
    const auto existsAtHome = [&](const QString& p) { return p == home + u'/' + name; };
    const auto never = [](const QString&) { return false; };
    const QUrl expected = QUrl::fromLocalFile(home + u'/' + name);
    EXPECT_EQ(LinkPolicy::decide(QStringLiteral("~/") + name, existsAtHome, never), Decision::open(expected));
    EXPECT_EQ(LinkPolicy::decide(QStringLiteral("~/") + name + QStringLiteral(":40:2"), existsAtHome, never),
              Decision::open(expected));
    EXPECT_EQ(LinkPolicy::decide(QStringLiteral("~no-such-user-quorterm/") + name, existsAtHome, never),
              Decision::blocked(notFound));
}

TEST(LinkPolicy, PredicatesDecideWithoutTheDisk)
{
    const auto yes = [](const QString&) { return true; };
    const auto no = [](const QString&) { return false; };
    EXPECT_EQ(LinkPolicy::decide(QStringLiteral("/opt/tool"), yes, yes),
              Decision::reveal(QUrl::fromLocalFile(QStringLiteral("/opt/tool"))));
    EXPECT_EQ(LinkPolicy::decide(QStringLiteral("/opt/tool"), yes, no),
              Decision::open(QUrl::fromLocalFile(QStringLiteral("/opt/tool"))));
    EXPECT_EQ(LinkPolicy::decide(QStringLiteral("file:///opt/tool"), no, yes), Decision::blocked(notFound));
    // The host of a file URL is not examined.
    EXPECT_EQ(LinkPolicy::decide(QStringLiteral("file://elsewhere/opt/readme"), yes, no),
              Decision::open(QUrl::fromLocalFile(QStringLiteral("/opt/readme"))));
}

TEST(LinkPolicy, RiskyExtensions)
{
    const QSet<QString>& risky = LinkPolicy::riskyExtensions();
    EXPECT_EQ(risky.size(), 34);
    for (const char* ext :
         {"app", "sh", "command", "py", "jar", "pkg", "dmg", "webloc", "mobileconfig", "desktop", "appimage", "run"})
        EXPECT_TRUE(risky.contains(QString::fromUtf8(ext))) << ext;
    for (const QString& ext : risky)
        EXPECT_EQ(ext, ext.toLower());
    EXPECT_EQ(LinkPolicy::openSchemes(), (QSet<QString>{"http", "https", "mailto"}));
}

TEST(LinkPolicy, Notices)
{
    EXPECT_EQ(LinkPolicy::notice(Decision::open(QUrl(QStringLiteral("https://example.com")))), std::nullopt);
    EXPECT_EQ(LinkPolicy::notice(Decision::blocked(notFound)), QStringLiteral("Link not opened \u2014 file not found"));
    EXPECT_EQ(LinkPolicy::notice(Decision::reveal(QUrl::fromLocalFile(QStringLiteral("/srv/Tool.app/")))),
              QStringLiteral("Shown in file manager (not opened): Tool.app"));
    EXPECT_EQ(LinkPolicy::notice(Decision::reveal(QUrl::fromLocalFile(QStringLiteral("/srv/deploy.sh")))),
              QStringLiteral("Shown in file manager (not opened): deploy.sh"));
}
