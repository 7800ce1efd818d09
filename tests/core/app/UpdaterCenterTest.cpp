/*
 * Runs whole update checks against a local feed server and looks at what the center then reports.
 * A test signs feed items, tells the server what to answer and builds a center whose config
 * carries the matching public key. Checks are asynchronous: a call starts one, the event loop
 * carries it on, and a signal or a status marks its result, so the tests wait on those before
 * comparing. Settings live in a file in the test's own temporary folder, which lets a second
 * center in the same test read what the first one stored and keeps tests apart.
 */
#include "core/app/UpdaterCenter.h"

#include "platform/Defaults.h"
#include "support/TestLoop.h"
#include "support/UpdateFeedServer.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Registered during static initialization, before the tests run; GoogleTest takes ownership of the
// environment. Nothing reads the pointer, the registration is all that counts.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QGuiApplication>);

using UpdateFeedServer::item;

struct UpdaterFixture : ::testing::Test {
    // Must stay the first member: the ones below take paths inside this folder while they are
    // built. Members are destroyed in reverse order, so the folder also goes last.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    UpdateFeedServer::Signer signer{dir.path()};
    UpdateFeedServer::Server server{dir.path()};

    // Runs one user-initiated check to its end.
    static void check(UpdaterCenter& center)
    {
        // The spy is connected before the check starts, so even a signal sent straight from the
        // call is counted.
        QSignalSpy finished(&center, &UpdaterCenter::userCheckFinished);
        center.checkForUpdates();
        // A fatal failure here leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(TestLoop::waitUntil([&] { return finished.count() == 1; })) << "the check never ended";
        EXPECT_TRUE(center.canCheck());
    }
};

// Lets the system pick a free port, then closes it again, so a connection to the address finds
// nobody listening. The port is read before the close, which resets it. The address uses https
// because a plain http feed gives the center no controller, and then no check would run at all.
QUrl closedPort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("https://127.0.0.1:%1/appcast.xml").arg(port));
}

} // namespace

TEST_F(UpdaterFixture, EachOutcomeOfACheckShowsItsStatus)
{
    enum class Serve { feed, tampered, unsigned_, notFound, notAFeed, down };
    struct Case {
        const char* name;
        Serve serve;
        QString current;
        QString text;
        bool ok;
    };
    const QString link = item("1.5.0", "1.5").link;
    // The status shows the short version, 1.5, while the comparison uses the full one, 1.5.0.
    // Running 2.0 against a feed that ends at 1.5.0 counts as up to date, not as an error.
    const Case cases[] = {
        {"up to date", Serve::feed, "1.5.0", UpdaterCenter::upToDateText, true},
        {"newer than the feed", Serve::feed, "2.0", UpdaterCenter::upToDateText, true},
        {"update available", Serve::feed, "1.4.0", QStringLiteral("● Update available: 1.5"), true},
        {"server down", Serve::down, "1.4.0", UpdaterCenter::unreachableText, false},
        {"feed missing", Serve::notFound, "1.4.0", UpdaterCenter::unreachableText, false},
        {"not an appcast", Serve::notAFeed, "1.4.0", UpdaterCenter::unreachableText, false},
        // A feed changed after signing is no network fault.
        {"bad signature", Serve::tampered, "1.4.0", UpdaterCenter::badSignatureText, false},
        {"unsigned", Serve::unsigned_, "1.4.0", UpdaterCenter::badSignatureText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built and signed anew for each row, since two of the rows spoil the second item.
        std::vector<UpdateFeed::Item> items{signer.signedItem(item("1.4.0", "1.4")),
                                            signer.signedItem(item("1.5.0", "1.5"))};
        // The link changes after signing, so the signature no longer matches the item.
        if (c.serve == Serve::tampered)
            items[1].link = QStringLiteral("https://example.invalid/download");
        if (c.serve == Serve::unsigned_)
            items[1].signature.clear();
        server.respond(c.serve == Serve::notFound ? 404 : 200, c.serve == Serve::notAFeed
                                                                   ? QByteArray("<html><body>hello</body></html>")
                                                                   : UpdateFeedServer::appcast(items));
        UpdateFeed::Config config = server.config(signer.publicKey(), c.current);
        // The server itself keeps running with a good answer; only the address in the config leads
        // nowhere.
        if (c.serve == Serve::down)
            config.feedURL = closedPort();
        UpdaterCenter center(config, defaults);
        ASSERT_NE(center.controller(), nullptr);
        ASSERT_TRUE(center.canCheck());
        EXPECT_FALSE(center.status());
        check(center);
        ASSERT_TRUE(center.status());
        EXPECT_EQ(center.status()->text, c.text);
        EXPECT_EQ(center.status()->ok, c.ok);
        // Only an available update offers a page. In the tampered row this also shows that the
        // altered link never gets out.
        if (c.text.startsWith(UpdaterCenter::updateAvailablePrefix)) {
            EXPECT_EQ(center.downloadPage(), QUrl(link));
        } else {
            EXPECT_FALSE(center.downloadPage());
        }
    }
}

TEST_F(UpdaterFixture, ACheckSendsOnlyTheVersionAndRunsOneAtATime)
{
    server.respond(200, UpdateFeedServer::appcast({signer.signedItem(item("1.5.0", "1.5"))}));
    UpdaterCenter center(server.config(signer.publicKey(), "1.5.0"), defaults);
    QSignalSpy finished(&center, &UpdaterCenter::userCheckFinished);
    center.checkForUpdates();
    // The first call returns with its check still under way, so the second call below falls into
    // that time and must be ignored, not queued.
    EXPECT_FALSE(center.canCheck()) << "a running check must block another";
    center.checkForUpdates();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return finished.count() >= 1; }));
    // Gives a wrongly started second check time to finish and be counted; without it the counts
    // below could be read too early.
    TestLoop::spin(100);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(server.lastRequest().contains("User-Agent: QuorTerm/1.5.0\r\n")) << server.lastRequest().toStdString();
    EXPECT_FALSE(server.lastRequest().contains("Cookie"));
}

TEST_F(UpdaterFixture, ASuccessfulCheckReplacesAFailureAndNoUpdateIsNeverAnError)
{
    UpdaterCenter center(server.config(signer.publicKey(), "1.4.0"), defaults);
    server.respond(503, "busy");
    check(center);
    ASSERT_TRUE(center.status());
    EXPECT_EQ(center.status()->text, UpdaterCenter::unreachableText);

    server.respond(200, UpdateFeedServer::appcast({signer.signedItem(item("1.4.0", "1.4"))}));
    // Created after the failed check, so it counts only the changes made by the successful one.
    QSignalSpy statusChanges(&center, &UpdaterCenter::statusChanged);
    check(center);
    EXPECT_EQ(center.status(), (UpdaterCenter::Status{UpdaterCenter::upToDateText, true}));
    // The no-update error that follows "nothing found" leaves the status alone.
    EXPECT_EQ(statusChanges.count(), 1);
    // "No update" arrives as an error, but under the checker's own domain it must not overwrite
    // the up-to-date text.
    center.didAbortWithError({UpdateFeedChecker::errorDomain, UpdateFeedChecker::noUpdateError, {}});
    EXPECT_EQ(center.status()->text, UpdaterCenter::upToDateText);
    // The code alone does not decide: the same number from another domain is a real failure and
    // shows as unreachable.
    center.didAbortWithError({QStringLiteral("elsewhere"), UpdateFeedChecker::noUpdateError, {}});
    EXPECT_EQ(center.status()->text, UpdaterCenter::unreachableText);
}

TEST_F(UpdaterFixture, AutomaticChecksAreOffUntilTheUserTurnsThemOn)
{
    {
        // The inner scope destroys this center before the next one is built, so the second can
        // know the choice only from the stored settings.
        UpdaterCenter center(server.config(signer.publicKey(), "1.4.0"), defaults);
        EXPECT_FALSE(center.autoChecks());
        EXPECT_FALSE(center.controller()->automaticChecksChosen());
        QSignalSpy changes(&center, &UpdaterCenter::autoChecksChanged);
        center.setAutoChecks(true);
        EXPECT_TRUE(center.autoChecks());
        EXPECT_EQ(changes.count(), 1);
        // Nothing was checked while they were off, and turning them on checks only when due.
        EXPECT_EQ(server.requests(), 0);
    }
    UpdaterCenter again(server.config(signer.publicKey(), "1.4.0"), defaults);
    EXPECT_TRUE(again.autoChecks()) << "the choice is kept";
    EXPECT_TRUE(again.controller()->automaticChecksChosen());
}

TEST_F(UpdaterFixture, AnAutomaticCheckRunsOnlyWhenADayHasPassed)
{
    server.respond(200, UpdateFeedServer::appcast({signer.signedItem(item("1.5.0", "1.5"))}));
    UpdaterCenter center(server.config(signer.publicKey(), "1.4.0"), defaults);
    QSignalSpy userChecks(&center, &UpdaterCenter::userCheckFinished);
    // A started check would make canCheck() false, so true right after the call means that none
    // began.
    center.controller()->checkIfDue();
    EXPECT_TRUE(center.canCheck()) << "off: no check";

    center.setAutoChecks(true);
    center.controller()->checkIfDue();
    // Waits for the status, because a background check does not send userCheckFinished.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return center.status().has_value(); }));
    EXPECT_EQ(center.status()->text, QStringLiteral("● Update available: 1.5"));
    EXPECT_EQ(userChecks.count(), 0) << "a background check opens no result window";
    EXPECT_EQ(server.requests(), 1);

    // Lets the first check end completely. Only then does a true canCheck() below prove that no
    // second check was started.
    TestLoop::waitUntil([&] { return center.canCheck(); });
    center.controller()->checkIfDue();
    EXPECT_TRUE(center.canCheck()) << "checked a moment ago: not due";
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(UpdaterFixture, WithoutAFeedOrKeyEveryActionDoesNothing)
{
    struct Case {
        const char* name;
        QUrl url;
        QByteArray key;
    };
    // Each row spoils one half of the config and keeps the other valid, so either fault alone is
    // enough to leave the center without a controller.
    const Case cases[] = {
        {"no key", server.url(), {}},
        {"short key", server.url(), QByteArray(31, 'k')},
        {"plain http", QUrl("http://127.0.0.1:1/appcast.xml"), signer.publicKey()},
        {"no address", QUrl(), signer.publicKey()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFeed::Config config = server.config(c.key, "1.4.0");
        config.feedURL = c.url;
        UpdaterCenter center(config, defaults);
        EXPECT_EQ(center.controller(), nullptr);
        // Both calls must be harmless without a controller. The checks after the loop confirm that
        // setAutoChecks(true) stored nothing and that no request went out.
        center.checkForUpdates();
        center.setAutoChecks(true);
        EXPECT_FALSE(center.canCheck());
        EXPECT_FALSE(center.autoChecks());
        EXPECT_FALSE(center.status());
    }
    EXPECT_FALSE(defaults.contains(UpdateFeedChecker::automaticChecksKey));
    EXPECT_EQ(server.requests(), 0);
}

// Looks for single phrases, so the wording around them may change. The button title must match to
// the character, with the one-character ellipsis and not three dots.
TEST(UpdaterCenter, TheNoteSaysWhatACheckSends)
{
    const QString note = UpdaterCenter::updateNote();
    EXPECT_TRUE(note.contains("about once a day"));
    EXPECT_TRUE(note.contains("\"Check for Updates…\""));
    EXPECT_TRUE(note.contains("version number"));
    EXPECT_TRUE(note.contains("no usage data"));
}
