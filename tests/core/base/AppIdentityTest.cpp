/*
 * Checks how an application identifier selects the release or the development names, and how the
 * folders and the keychain service follow from that. The choice is state shared by the whole
 * process: configure() sets it and resetForTesting() clears it, so the fixture resets it around
 * each test. HOME and the XDG variables point into a temporary folder, which makes the expected
 * paths known and keeps the real ones out of play. The last test needs none of this and compares
 * identifiers that are defined in separate places but must agree.
 */
#include "core/base/AppIdentity.h"

#include "../shell/ScopedEnv.h"
#include "../shell/ShellPrinters.h"
#include "core/base/Keychain.h"
#include "platform/BuildIdentity.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct AppIdentityFixture : ::testing::Test {
    QTemporaryDir home;
    ScopedEnv env;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with HOME
        // set from a folder that could not be created.
        ASSERT_TRUE(home.isValid());
        env.set("HOME", home.path().toUtf8());
        env.set("XDG_DATA_HOME", dataHome().toUtf8());
        env.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        AppIdentity::resetForTesting();
    }
    void TearDown() override { AppIdentity::resetForTesting(); }

    QString dataHome() const { return home.filePath(QStringLiteral("data")); }
};

} // namespace

TEST_F(AppIdentityFixture, ReleaseOrNoIdentifierKeepsTheReleaseNames)
{
    // A missing identifier counts as release. The rows need no reset between them, since neither
    // one switches to the development names.
    for (const std::optional<QString>& id : {std::optional<QString>(), std::optional(AppIdentity::releaseBundleID)}) {
        SCOPED_TRACE(id.value_or(QStringLiteral("<none>")).toStdString());
        AppIdentity::configure(id);
        EXPECT_FALSE(AppIdentity::isDevelopmentCopy());
        EXPECT_EQ(AppIdentity::supportFolderName(), "QuorTerm");
        EXPECT_EQ(AppIdentity::keychainService(), "studio.zelvane.QuorTerm");
    }
}

TEST_F(AppIdentityFixture, AnyOtherIdentifierIsADevelopmentCopy)
{
    // The match is exact: a longer name, other letter case and even an empty string count as
    // development. Empty is thus not the same as missing.
    for (const char* id : {"studio.zelvane.QuorTerm.dev", "studio.zelvane.QuorTermX", "STUDIO.ZELVANE.QUORTERM",
                           "org.example.fork", ""}) {
        SCOPED_TRACE(id);
        // Needed because the development state sticks: without the reset, each row after the first
        // would pass whatever its identifier did.
        AppIdentity::resetForTesting();
        AppIdentity::configure(QString::fromUtf8(id));
        EXPECT_TRUE(AppIdentity::isDevelopmentCopy());
        EXPECT_EQ(AppIdentity::supportFolderName(), "QuorTerm-Dev");
        // The service name is fixed and not built from the identifier, so "org.example.fork" gets
        // this one too.
        EXPECT_EQ(AppIdentity::keychainService(), "studio.zelvane.QuorTerm.dev");
        EXPECT_EQ(AppIdentity::stateFolder(), dataHome() + "/QuorTerm-Dev/state");
    }
}

TEST_F(AppIdentityFixture, ADevelopmentCopyStaysOne)
{
    // The order matters: development comes first, and neither the release identifier nor a missing
    // one may switch back.
    AppIdentity::configure(QStringLiteral("studio.zelvane.QuorTerm.dev"));
    AppIdentity::configure(AppIdentity::releaseBundleID);
    AppIdentity::configure(std::nullopt);
    EXPECT_TRUE(AppIdentity::isDevelopmentCopy());
    EXPECT_EQ(AppIdentity::supportFolderName(), "QuorTerm-Dev");
    EXPECT_EQ(AppIdentity::keychainService(), "studio.zelvane.QuorTerm.dev");
}

TEST_F(AppIdentityFixture, FoldersLieUnderTheUsersDataFolder)
{
    struct Case {
        const char* bundleID;
        const char* folder;
    };
    for (const Case& c :
         {Case{"studio.zelvane.QuorTerm", "QuorTerm"}, Case{"studio.zelvane.QuorTerm.dev", "QuorTerm-Dev"}}) {
        SCOPED_TRACE(c.bundleID);
        AppIdentity::resetForTesting();
        AppIdentity::configure(QString::fromUtf8(c.bundleID));
        const QString support = dataHome() + u'/' + QString::fromUtf8(c.folder);
        EXPECT_EQ(AppIdentity::supportFolder(), support);
        EXPECT_EQ(AppIdentity::stateFolder(), support + "/state");
        EXPECT_EQ(AppIdentity::themesFolder(), support + "/Themes");
        EXPECT_EQ(AppIdentity::themeOverridesFolder(), support + "/Themes/Overrides");
        EXPECT_EQ(AppIdentity::defaultLogFolder(), home.path() + "/Documents/" + c.folder + "/Logs");
    }
    // reading a path creates nothing
    EXPECT_FALSE(QDir(dataHome()).exists());
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral("Documents"))).exists());
}

TEST_F(AppIdentityFixture, UnusableDataFolderSettingFallsBackToTheHomeFolder)
{
    // The release folder is expected without a call to configure(), because that is the state
    // after a reset.
    const QString fallback = home.path() + "/.local/share/QuorTerm";
    struct Case {
        const char* label;
        std::optional<QByteArray> xdgDataHome;
    };
    for (const Case& c :
         {Case{"relative", QByteArray("relative/data")}, Case{"empty", QByteArray("")}, Case{"unset", std::nullopt}}) {
        SCOPED_TRACE(c.label);
        ScopedEnv local;
        // No value removes the variable, which is a different case from setting it to an empty
        // string. All three rows must end in the same fallback.
        local.set("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(AppIdentity::supportFolder(), fallback);
    }
}

TEST_F(AppIdentityFixture, TrailingSlashInTheDataFolderIsNotDoubled)
{
    // Plain joining would give "data//QuorTerm". The variable changes after SetUp's reset, so it
    // must not be read before a folder is asked for.
    env.set("XDG_DATA_HOME", (dataHome() + "/").toUtf8());
    EXPECT_EQ(AppIdentity::stateFolder(), dataHome() + "/QuorTerm/state");
}

TEST(BuildIdentity, ReleaseIdIsTheOneIdentityAndKeyringKnow)
{
    EXPECT_EQ(BuildIdentity::releaseApplicationId, AppIdentity::releaseBundleID);
    EXPECT_EQ(BuildIdentity::releaseApplicationId, Keychain::releaseService);
    EXPECT_EQ(BuildIdentity::developmentApplicationId, Keychain::developmentService);
    // Which of the two it is depends on the build under test, so either is accepted, but no third
    // one.
    const QString id = BuildIdentity::applicationId();
    EXPECT_TRUE(id == BuildIdentity::releaseApplicationId || id == BuildIdentity::developmentApplicationId)
        << id.toStdString();
}
