// Finding, reading and parsing network-map projects, and the ARP tables.
#include "core/system/NetworkMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Reads a fixture from the folder compiled in as QUORTERM_FIXTURES. A file that can't be opened
// records a failure and yields empty text, so the caller's comparison fails as well.
QString fixtureText(const char* name)
{
    QFile file(QStringLiteral(QUORTERM_FIXTURES "/system/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

void setModified(const QString& path, const QDateTime& when)
{
    // Access and modification time get the same whole second. Working by path rather than through
    // an open QFile lets the helper stamp folders too, which the project search needs.
    const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void touch(const QString& path, const QDateTime& when)
{
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    // This has to follow the block above, which closes the file. Data flushed after the time was
    // set would move the modification time back to now.
    setModified(path, when);
}

} // namespace

TEST(NetworkMap, FindsTheNamedOrTheNewestProject)
{
    QTemporaryDir home;
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QString desktop = home.filePath(QStringLiteral("Desktop"));
    for (const QString& folder : {downloads, documents, desktop})
        ASSERT_TRUE(QDir().mkpath(folder));
    // The last folder is never created, so the search has to pass over a missing folder without
    // giving up on the others.
    const QStringList folders{downloads, documents, desktop, home.filePath(QStringLiteral("missing"))};
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000);

    EXPECT_EQ(NetworkMap::findProject(QString(), folders, home.path()), std::nullopt);
    touch(downloads + QStringLiteral("/Home.topolyx"), t0);
    touch(desktop + QStringLiteral("/Office.topolyx"), t0);
    // Nine days newer than the rest, yet never chosen below: the extension has to match in lower
    // case.
    touch(desktop + QStringLiteral("/notes.TOPOLYX"), t0.addDays(9));
    // Both projects carry the time t0. The expected one lies in Downloads, which comes before
    // Desktop in the folder list.
    EXPECT_EQ(NetworkMap::findProject(QString(), folders, home.path()), downloads + QStringLiteral("/Home.topolyx"));
    // Rewriting the file one minute newer is enough to move the choice to Desktop.
    touch(desktop + QStringLiteral("/Office.topolyx"), t0.addSecs(60));
    EXPECT_EQ(NetworkMap::findProject(QString(), folders, home.path()), desktop + QStringLiteral("/Office.topolyx"));
    // A folder with the extension counts too; reading it fails later.
    ASSERT_TRUE(QDir().mkpath(documents + QStringLiteral("/Scan.topolyx")));
    setModified(documents + QStringLiteral("/Scan.topolyx"), t0.addDays(1));
    EXPECT_EQ(NetworkMap::findProject(QString(), folders, home.path()), documents + QStringLiteral("/Scan.topolyx"));

    struct Case {
        QString setting;
        std::optional<QString> path;
    };
    // The word arp in any letter case turns the project search off, although projects exist by
    // now. A leading ~ is replaced by the home folder passed in, not the user's real one. A named
    // path comes back even if nothing is there, so a missing file only shows when it is read.
    const Case cases[] = {
        {QStringLiteral("arp"), std::nullopt},
        {QStringLiteral("ARP"), std::nullopt},
        {QStringLiteral("aRp"), std::nullopt},
        {QStringLiteral("~/Downloads/Home.topolyx"), home.path() + QStringLiteral("/Downloads/Home.topolyx")},
        {QStringLiteral("/nowhere/x.topolyx"), QStringLiteral("/nowhere/x.topolyx")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkMap::findProject(c.setting, folders, home.path()), c.path) << c.setting.toStdString();
}

TEST(NetworkMap, ReadsOnlyRegularFilesUnderTheCap)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("ok.topolyx"));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"scan\":{\"devices\":[]}}");
    }
    const QString fifo = dir.filePath(QStringLiteral("pipe.topolyx"));
    // Nobody ever opens the writing end, so a plain blocking open for reading would hang the test
    // here instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big.topolyx"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(NetworkMap::maxProjectBytes + 1)); // sparse: no disk spent
    }

    EXPECT_EQ(NetworkMap::readProject(regular), QByteArray("{\"scan\":{\"devices\":[]}}"));
    // The file has 23 bytes. Over the cap the result is nothing at all, not the first 10 bytes,
    // since cut JSON could not be parsed anyway.
    EXPECT_EQ(NetworkMap::readProject(regular, 10), std::nullopt);
    EXPECT_EQ(NetworkMap::readProject(fifo), std::nullopt);
    // A device that never ends but reports a size of 0, so a check of the size alone would let it
    // through.
    EXPECT_EQ(NetworkMap::readProject(QStringLiteral("/dev/zero")), std::nullopt);
    EXPECT_EQ(NetworkMap::readProject(big), std::nullopt);
    EXPECT_EQ(NetworkMap::readProject(dir.path()), std::nullopt);
    EXPECT_EQ(NetworkMap::readProject(dir.filePath(QStringLiteral("missing"))), std::nullopt);
}

TEST(NetworkMap, ParsesProjects)
{
    struct Case {
        const char* name;
        QByteArray json;
        bool ok;
        QString title;
        QList<MapRow> rows;
    };
    // A device without a hostname shows as "?", while a missing address or vendor leaves its text
    // empty. Vendor and model are joined by a space only when both exist, so the second device
    // reads "X1" with no gap before it. Project rows leave the last field unset, unlike ARP rows.
    // A single entry that is not an object rejects the whole project, even when the ones before it
    // are good.
    const Case cases[] = {
        {"full",
         R"({"name":"Home","scan":{"devices":[{"hostname":"router","managementAddress":"192.168.1.1","vendor":"Ubiquiti","model":"UDM"},{"managementAddress":"10.0.0.2","model":"X1"},{"hostname":"cam"}]}})",
         true,
         QStringLiteral("TOPOLYX · Home · 3 devices"),
         {{"router", "192.168.1.1", "Ubiquiti UDM", std::nullopt},
          {"?", "10.0.0.2", "X1", std::nullopt},
          {"cam", "", "", std::nullopt}}},
        {"no name: the file name",
         R"({"scan":{"devices":[{"hostname":"a"}]}})",
         true,
         QStringLiteral("TOPOLYX · Home.topolyx · 1 devices"),
         {{"a", "", "", std::nullopt}}},
        {"empty devices", R"({"name":"E","scan":{"devices":[]}})", true, QStringLiteral("TOPOLYX · E · 0 devices"), {}},
        {"not json", "not json", false, {}, {}},
        {"top level array", "[]", false, {}, {}},
        {"no scan", R"({"name":"x"})", false, {}, {}},
        {"devices not an array", R"({"scan":{"devices":{}}})", false, {}, {}},
        {"one device not an object", R"({"scan":{"devices":[{"hostname":"a"},3]}})", false, {}, {}},
    };
    for (const Case& c : cases) {
        const auto project = NetworkMap::parseProject(c.json, QStringLiteral("Home.topolyx"));
        // Fatal on a mismatch, since the lines below dereference the project.
        ASSERT_EQ(project.has_value(), c.ok) << c.name;
        if (!project)
            continue;
        EXPECT_EQ(NetworkMap::projectTitle(*project), c.title) << c.name;
        EXPECT_EQ(project->rows, c.rows) << c.name;
    }
}

TEST(NetworkMap, ReadsArpTables)
{
    const QList<MapRow> expected{{"router.lan", "192.168.1.1", "a4:2b:b0:11:22:33", true},
                                 {"device", "192.168.1.23", "3c:22:fb:aa:bb:cc", true},
                                 {"nas", "192.168.1.50", "00:11:32:de:ad:01", true}};
    EXPECT_EQ(NetworkMap::parseArp(fixtureText("arp-an.txt")), expected);
    // The kernel's table has no host names, so its rows get the name "device".
    EXPECT_EQ(NetworkMap::parseProcArp(fixtureText("proc-net-arp.txt")),
              (QList<MapRow>{{"device", "192.168.1.1", "a4:2b:b0:11:22:33", true},
                             {"device", "192.168.1.23", "3c:22:fb:aa:bb:cc", true}}));
    EXPECT_TRUE(NetworkMap::parseArp(QString()).isEmpty());
    // Lines that name no address (arp's own warnings, another table's header, empty parentheses) are no
    // devices.
    EXPECT_TRUE(NetworkMap::parseArp(QStringLiteral("arp: in 2 entries no match found.\n"
                                                    "IP address HW type Flags HW address Mask Device\n"
                                                    "? () at a4:2b:b0:11:22:33 [ether] on wlan0\n"))
                    .isEmpty());
    // The second line has the right number of columns and a well-formed hardware address. It is
    // dropped only because "gateway" is not an IP address.
    EXPECT_TRUE(NetworkMap::parseProcArp(QStringLiteral("IP address HW type Flags HW address Mask Device\n"
                                                        "gateway 0x1 0x2 a4:2b:b0:11:22:33 * wlan0\n"))
                    .isEmpty());
    EXPECT_EQ(NetworkMap::arpTitle(3),
              QStringLiteral("LOCAL ARP NEIGHBORS · 3 (open a .topolyx project in ⚙ for the full map)"));
}
