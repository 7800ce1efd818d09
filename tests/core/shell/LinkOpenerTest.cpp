#include "ShellPrinters.h"
#include "core/shell/DesktopLinkOpener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using LinkPolicy::Decision;

namespace {

class FakeOpener : public LinkOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        return accepts;
    }
    bool reveal(const QUrl& url) override
    {
        revealed.push_back(url);
        return accepts;
    }

    bool accepts = true;
    std::vector<QUrl> opened;
    std::vector<QUrl> revealed;
};

// Stands in for the desktop's file manager on the test's session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        emit shown(uris);
    }
signals:
    void shown(const QStringList& uris);
};

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "core_shell_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *instance;
}

} // namespace

TEST(LinkOpener, FollowCarriesOutTheDecision)
{
    const QUrl web(QStringLiteral("https://example.com"));
    const QUrl script = QUrl::fromLocalFile(QStringLiteral("/srv/deploy.sh"));

    FakeOpener opener;
    EXPECT_EQ(opener.follow(Decision::open(web)), std::nullopt);
    EXPECT_EQ(opener.follow(Decision::reveal(script)), QStringLiteral("Shown in file manager (not opened): deploy.sh"));
    EXPECT_EQ(opener.follow(Decision::blocked(QStringLiteral("file not found"))),
              QStringLiteral("Link not opened \u2014 file not found"));
    EXPECT_EQ(opener.opened, std::vector<QUrl>{web});
    EXPECT_EQ(opener.revealed, std::vector<QUrl>{script});
}

TEST(LinkOpener, FailureIsToldNotSwallowed)
{
    FakeOpener opener;
    opener.accepts = false;
    EXPECT_EQ(opener.follow(Decision::open(QUrl(QStringLiteral("https://example.com")))),
              QStringLiteral("Link not opened \u2014 no application accepted it"));
    EXPECT_EQ(opener.follow(Decision::reveal(QUrl::fromLocalFile(QStringLiteral("/srv/deploy.sh")))),
              QStringLiteral("Link not opened \u2014 the file manager could not be reached"));
}

TEST(DesktopLinkOpener, WithoutABusRevealOpensTheFolder)
{
    std::vector<QUrl> opened;
    DesktopLinkOpener opener(QDBusConnection(QStringLiteral("quorterm-no-bus")), DesktopLinkOpener::fileManagerService,
                             [&](const QUrl& url) {
                                 opened.push_back(url);
                                 return true;
                             });
    EXPECT_TRUE(opener.reveal(QUrl::fromLocalFile(QStringLiteral("/srv/tools/deploy.sh"))));
    EXPECT_TRUE(opener.reveal(QUrl::fromLocalFile(QStringLiteral("/srv/Tool.app/"))));
    EXPECT_FALSE(opener.reveal(QUrl(QStringLiteral("https://example.com/x.sh"))));
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/tools")),
                                         QUrl::fromLocalFile(QStringLiteral("/srv"))}));

    EXPECT_TRUE(opener.open(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_FALSE(opener.open(QUrl()));
    EXPECT_EQ(opened.back(), QUrl(QStringLiteral("https://example.com")));
}

TEST(DesktopLinkOpener, RevealAsksTheFileManagerOverDBus)
{
    app();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run under scripts/test-env.sh)";
    // A connection and a name of our own, as a separate file manager would have; the name keeps a real
    // file manager on the bus from being used or started.
    const QString service = QStringLiteral("org.quorterm.test.FileManager%1").arg(QCoreApplication::applicationPid());
    QDBusConnection fileManagerBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("quorterm-fake-file-manager"));
    FakeFileManager fake;
    ASSERT_TRUE(fileManagerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                              QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fileManagerBus.registerService(service));

    std::vector<QUrl> opened;
    DesktopLinkOpener opener(bus, service, [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QSignalSpy shown(&fake, &FakeFileManager::shown);
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/srv/my tools/deploy.sh"));
    EXPECT_TRUE(opener.reveal(file));
    ASSERT_TRUE(shown.wait());
    EXPECT_EQ(shown.first().first().toStringList(), QStringList{QStringLiteral("file:///srv/my%20tools/deploy.sh")});
    EXPECT_TRUE(opened.empty());

    fileManagerBus.unregisterService(service);
    fileManagerBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("quorterm-fake-file-manager"));
}

TEST(DesktopLinkOpener, RevealFallsBackWhenNoFileManagerAnswers)
{
    app();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run under scripts/test-env.sh)";
    QEventLoop loop;
    std::optional<QUrl> folder;
    DesktopLinkOpener opener(bus, QStringLiteral("org.quorterm.test.NobodyHome"), [&](const QUrl& url) {
        folder = url;
        loop.quit();
        return true;
    });
    EXPECT_TRUE(opener.reveal(QUrl::fromLocalFile(QStringLiteral("/srv/tools/deploy.sh"))));
    // The bus answers "service unknown"; the bound only keeps a broken bus from hanging the suite.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    if (!folder)
        loop.exec();
    EXPECT_EQ(folder, QUrl::fromLocalFile(QStringLiteral("/srv/tools")));
}

#include "LinkOpenerTest.moc"
