/*
 * Checks how the theme store turns saved settings into the current theme and font size, and how
 * changes travel back. A new store reads the settings it is given, its setters write to them and
 * send signals, and theme() looks the id up in the catalog. The font size is limited to 9 through
 * 28 when read at start and when bumped, but not when set directly. Tests therefore build a new
 * store after changing the settings by hand.
 */
#include "core/theme/ThemeStore.h"

#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// Members are destroyed in reverse order, so the settings object goes before the temporary folder
// that holds its file. The catalog starts with the built-in themes only.
struct ThemeStoreTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    ThemeCatalog catalog;

    void SetUp() override
    {
        // Checked first, because the settings path below is meaningless without a folder.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(settingsPath());
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.json")); }
};

} // namespace

TEST_F(ThemeStoreTest, FirstLaunchStartsOnTheFirstBuiltInAt13PointsAndWritesNothing)
{
    {
        // The inner block ends the store's life before the settings are read again, so a write
        // made on destruction would be noticed too.
        ThemeStore store(*defaults, catalog);
        EXPECT_EQ(store.themeID(), QStringLiteral("neon-tokyo"));
        EXPECT_EQ(store.fontSize(), 13.0);
        EXPECT_EQ(store.revision(), 0);
        EXPECT_EQ(store.theme(), ThemeCatalog::originals().at(0));
    }
    // Brings the file up to date, so the second Defaults object reads what was really saved and
    // not what is held in memory.
    defaults->sync();
    const Defaults reopened(settingsPath());
    EXPECT_FALSE(reopened.contains(QStringLiteral("theme")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("fontSize")));
}

TEST_F(ThemeStoreTest, ReadsTheStoredThemeAsItIs)
{
    struct Case {
        QVariant stored;
        const char* expected;
    };
    // Text is taken over unchanged, even when no theme may match it; only values of another type
    // are replaced by the first built-in. The replacement lives in the store alone, and the
    // settings keep the odd value.
    const Case cases[] = {
        {QStringLiteral("matrix"), "matrix"},
        // A user theme whose file is gone keeps its id until the user picks another.
        {QStringLiteral("user-deleted"), "user-deleted"},
        {QStringLiteral("Matrix"), "Matrix"},
        // Not text at all: the first built-in.
        {42, "neon-tokyo"},
        {QStringList{QStringLiteral("matrix")}, "neon-tokyo"},
    };
    for (const Case& c : cases) {
        defaults->set(QStringLiteral("theme"), c.stored);
        ThemeStore store(*defaults, catalog);
        EXPECT_EQ(store.themeID(), QString::fromUtf8(c.expected)) << c.expected;
        // Only ids a theme has resolve; everything else shows the first built-in.
        const bool known = catalog.find(store.themeID()).has_value();
        EXPECT_EQ(store.theme().id, known ? store.themeID() : QStringLiteral("neon-tokyo")) << c.expected;
        EXPECT_EQ(defaults->object(QStringLiteral("theme")), c.stored) << c.expected;
    }
}

TEST_F(ThemeStoreTest, StoredFontSizeIsHeldTo9Through28)
{
    struct Case {
        const char* what;
        QVariant stored;
        double expected;
    };
    // Three kinds of value mean "not set" and give 13: none at all, text, and zero. Zero is
    // therefore not raised to 9, whereas -14 is a real number that is too small and does become 9.
    const Case cases[] = {
        {"absent", QVariant(), 13.0}, {"zero", 0.0, 13.0},
        {"in range", 12.5, 12.5},     {"lower bound", 9, 9.0},
        {"upper bound", 28.0, 28.0},  {"too large", 50, 28.0},
        {"huge", 1e12, 28.0},         {"too small", 8.5, 9.0},
        {"negative", -14.0, 9.0},     {"text", QStringLiteral("large"), 13.0},
    };
    for (const Case& c : cases) {
        defaults->set(QStringLiteral("fontSize"), c.stored);
        ThemeStore store(*defaults, catalog);
        EXPECT_EQ(store.fontSize(), c.expected) << c.what;
        // Reading never rewrites what the user stored.
        EXPECT_EQ(defaults->object(QStringLiteral("fontSize")), c.stored) << c.what;
    }
}

TEST_F(ThemeStoreTest, BumpFontStaysWithin9And28AndPersists)
{
    struct Case {
        double start;
        double delta;
        double expected;
    };
    // The sum is limited, not the step: 13 + 40 = 53 becomes 28, and 13 - 40 = -27 becomes 9.
    // Starting sizes of 50 and 2 are possible because setFontSize() does not limit them, and even
    // a step of 0 then brings 2 up to 9. A step that is not a number leaves the size at 13.
    const Case cases[] = {
        {13, -1, 12},
        {13, 1, 14},
        {13, 0.5, 13.5},
        {28, 1, 28},
        {9, -1, 9},
        {27.5, 1, 28},
        {13, 40, 28},
        {13, -40, 9},
        {50, -1, 28},
        {2, 0, 9},
        {13, std::numeric_limits<double>::quiet_NaN(), 13},
    };
    for (const Case& c : cases) {
        ThemeStore store(*defaults, catalog);
        store.setFontSize(c.start);
        // Created after the starting size is set, so it counts the bump alone.
        QSignalSpy spy(&store, &ThemeStore::fontSizeChanged);
        store.bumpFont(c.delta);
        EXPECT_EQ(store.fontSize(), c.expected) << c.start << " + " << c.delta;
        EXPECT_EQ(defaults->doubleValue(QStringLiteral("fontSize")), c.expected) << c.start << " + " << c.delta;
        // One signal even where the size does not move, as with 28 + 1.
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST_F(ThemeStoreTest, BumpFontAfterAStoredOversizeLandsInRange)
{
    defaults->set(QStringLiteral("fontSize"), 50);
    ThemeStore store(*defaults, catalog);
    // The store already reads the stored 50 as 28, and one more gives 29, which is cut back to 28.
    // Unlike plain reading, the bump replaces the 50 in the settings.
    store.bumpFont(1);
    EXPECT_EQ(store.fontSize(), 28.0);
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("fontSize")), 28.0);
}

TEST_F(ThemeStoreTest, SettersPersistAndNotifyEveryAssignment)
{
    ThemeStore store(*defaults, catalog);
    QSignalSpy themeSpy(&store, &ThemeStore::themeIDChanged);
    QSignalSpy fontSpy(&store, &ThemeStore::fontSizeChanged);
    QSignalSpy revisionSpy(&store, &ThemeStore::revisionChanged);

    store.setThemeID(QStringLiteral("matrix"));
    // Setting the same id again is not filtered out: listeners are told twice.
    store.setThemeID(QStringLiteral("matrix"));
    EXPECT_EQ(themeSpy.count(), 2);
    EXPECT_EQ(defaults->string(QStringLiteral("theme")), QStringLiteral("matrix"));
    EXPECT_EQ(store.theme().name, QStringLiteral("Green Rain"));

    // Setting by other means than bumpFont stores the size as given.
    store.setFontSize(40);
    store.setFontSize(40);
    EXPECT_EQ(fontSpy.count(), 2);
    EXPECT_EQ(store.fontSize(), 40.0);
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("fontSize")), 40.0);

    store.bumpRevision();
    // Assigning the current value leaves the revision at 1 but still sends a second signal.
    store.setRevision(store.revision());
    EXPECT_EQ(store.revision(), 1);
    EXPECT_EQ(revisionSpy.count(), 2);
    // The revision belongs to the running store and is not saved, which is why the next store
    // starts at 0 again.
    EXPECT_FALSE(defaults->contains(QStringLiteral("revision")));

    defaults->sync();
    Defaults reopened(settingsPath());
    ThemeStore next(reopened, catalog);
    EXPECT_EQ(next.themeID(), QStringLiteral("matrix"));
    // The 40 was saved as given, but the new store limits it while reading.
    EXPECT_EQ(next.fontSize(), 28.0);
    EXPECT_EQ(next.revision(), 0);
}

TEST_F(ThemeStoreTest, AFontSizeThatIsNoNumberIsRefused)
{
    ThemeStore store(*defaults, catalog);
    store.setFontSize(15);
    // Counts from after the valid size, so it must stay at zero: a refused size is neither stored
    // nor announced.
    QSignalSpy spy(&store, &ThemeStore::fontSizeChanged);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        store.setFontSize(bad);
    EXPECT_EQ(store.fontSize(), 15.0);
    EXPECT_EQ(defaults->doubleValue(QStringLiteral("fontSize")), 15.0);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ThemeStoreTest, AnUnknownIdIsKeptWhileTheThemeFallsBack)
{
    ThemeStore store(*defaults, catalog);
    // Keeping the unknown id lets the choice take effect once such a theme turns up; until then
    // the first built-in is shown.
    store.setThemeID(QStringLiteral("no-such-theme"));
    EXPECT_EQ(store.themeID(), QStringLiteral("no-such-theme"));
    EXPECT_EQ(defaults->string(QStringLiteral("theme")), QStringLiteral("no-such-theme"));
    EXPECT_EQ(store.theme().id, QStringLiteral("neon-tokyo"));
}

TEST_F(ThemeStoreTest, ThemeIsLookedUpInTheCatalogOnEveryRead)
{
    ThemeStore store(*defaults, catalog);
    store.setThemeID(QStringLiteral("matrix"));
    CyberTheme edited = *ThemeCatalog::original(QStringLiteral("matrix"));
    edited.name = QStringLiteral("My Rain");
    // Changes the catalog behind the store's back. The next theme() call must already return the
    // edit, so the store may not hold on to a theme it looked up earlier.
    catalog.setOverrides({{QStringLiteral("matrix"), edited}});
    EXPECT_EQ(store.theme(), edited);

    store.setThemeID(QStringLiteral("user-late"));
    EXPECT_EQ(store.theme().id, QStringLiteral("neon-tokyo"));
    CyberTheme late = edited;
    late.id = QStringLiteral("user-late");
    late.isBuiltIn = false;
    // The id was chosen before this theme existed. Adding it is enough for theme() to find it,
    // with no second setThemeID().
    catalog.setUser({late});
    EXPECT_EQ(store.theme(), late);
}
