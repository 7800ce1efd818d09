// The favourite lists in the settings: order, independence of the two kinds, revision and grouping.
#include "core/theme/Favorites.h"

#include "CodecTestSupport.h"
#include "platform/Defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Kind = Favorites::Kind;

// Members are destroyed in reverse order, so the settings object goes before the folder that holds
// its file. Each test gets a new folder and therefore starts without stored favourites.
struct FavoritesTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.json")));
    }
};

// A stand-alone type shows that grouped() needs nothing but the id function. The payload lets the
// comparison prove that whole items are carried over, not just their ids.
struct Item {
    QString id;
    int payload = 0;
    bool operator==(const Item&) const = default;
};

} // namespace

// Creating the store and reading from it must leave the settings untouched, so a missing key still
// means that nothing was ever marked.
TEST_F(FavoritesTest, StartsEmptyAtRevisionZeroWithoutWritingAnything)
{
    Favorites favorites(*defaults);
    EXPECT_EQ(favorites.revision(), 0);
    for (Kind kind : Favorites::allKinds) {
        EXPECT_TRUE(favorites.ids(kind).isEmpty());
        EXPECT_FALSE(favorites.isFavorite(QStringLiteral("neon-tokyo"), kind));
    }
    EXPECT_FALSE(defaults->contains(QStringLiteral("favoriteThemes")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("favoritePromptStyles")));
}

// The raw values are the keys of the settings file. Changing one would leave lists saved earlier
// under a key that is no longer read.
TEST_F(FavoritesTest, KindsAreStoredUnderTheirOwnKeys)
{
    EXPECT_EQ(Favorites::rawValue(Kind::theme), QStringLiteral("favoriteThemes"));
    EXPECT_EQ(Favorites::rawValue(Kind::prompt), QStringLiteral("favoritePromptStyles"));

    Favorites favorites(*defaults);
    favorites.set(QStringLiteral("b"), Kind::prompt, true);
    favorites.set(QStringLiteral("matrix"), Kind::theme, true);
    EXPECT_TRUE(favorites.isFavorite(QStringLiteral("b"), Kind::prompt));
    EXPECT_FALSE(favorites.isFavorite(QStringLiteral("b"), Kind::theme));
    EXPECT_EQ(texts(defaults->object(QStringLiteral("favoriteThemes")).toStringList()),
              std::vector<std::string>{"matrix"});
    EXPECT_EQ(texts(defaults->object(QStringLiteral("favoritePromptStyles")).toStringList()),
              std::vector<std::string>{"b"});
}

// One store runs through all the steps, so each expected list builds on the step before. Marking
// "matrix" again turns matrix, toxic, static into toxic, static, matrix.
TEST_F(FavoritesTest, MarkingAppendsOrMovesToTheEndAndUnmarkingRemoves)
{
    Favorites favorites(*defaults);
    struct Step {
        const char* id;
        bool favorite;
        QStringList after;
    };
    const Step steps[] = {
        {"matrix", true, {"matrix"}},
        {"toxic", true, {"matrix", "toxic"}},
        {"static", true, {"matrix", "toxic", "static"}},
        // Already marked: moved to the end, not doubled.
        {"matrix", true, {"toxic", "static", "matrix"}},
        {"toxic", false, {"static", "matrix"}},
        // Not marked: nothing to remove, still stored.
        {"toxic", false, {"static", "matrix"}},
        // Exact text: no case folding, no trimming.
        {"Matrix", true, {"static", "matrix", "Matrix"}},
        {" static", false, {"static", "matrix", "Matrix"}},
    };
    qint64 revision = 0;
    for (const Step& step : steps) {
        favorites.set(QString::fromUtf8(step.id), Kind::theme, step.favorite);
        EXPECT_EQ(texts(favorites.ids(Kind::theme)), texts(step.after)) << step.id;
        // The revision goes up by one per call to set(), even when the list stays the same, as
        // when removing an unmarked "toxic".
        EXPECT_EQ(favorites.revision(), ++revision) << step.id;
    }
}

TEST_F(FavoritesTest, ToggleFlipsOneIdAndRaisesTheRevisionEachTime)
{
    Favorites favorites(*defaults);
    // The spy counts the signal itself: two toggles must give two emissions, even though the list
    // ends up empty as it began.
    QSignalSpy spy(&favorites, &Favorites::revisionChanged);
    favorites.toggle(QStringLiteral("a"), Kind::prompt);
    EXPECT_TRUE(favorites.isFavorite(QStringLiteral("a"), Kind::prompt));
    favorites.toggle(QStringLiteral("a"), Kind::prompt);
    EXPECT_FALSE(favorites.isFavorite(QStringLiteral("a"), Kind::prompt));
    EXPECT_EQ(favorites.revision(), 2);
    EXPECT_EQ(spy.count(), 2);
}

// What is saved is the lists and their order, not the revision, which counts from zero again in a
// new store.
TEST_F(FavoritesTest, ListsSurviveANewStoreOnTheSameSettings)
{
    {
        Favorites favorites(*defaults);
        favorites.set(QStringLiteral("matrix"), Kind::theme, true);
        favorites.set(QStringLiteral("neon-tokyo"), Kind::theme, true);
        favorites.set(QStringLiteral("keep"), Kind::prompt, true);
        defaults->sync();
    }
    // A second Defaults on the same file has to read from disk, so it depends on the sync() above;
    // the fixture's own object would only prove that its memory kept the value.
    Defaults reopened(defaults->fileName());
    Favorites favorites(reopened);
    EXPECT_EQ(favorites.revision(), 0);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(texts(favorites.ids(Kind::theme)), (std::vector<std::string>{"matrix", "neon-tokyo"}));
    EXPECT_EQ(texts(favorites.ids(Kind::prompt)), std::vector<std::string>{"keep"});
}

// One element of the wrong type voids the whole list instead of being skipped. The type has to be
// checked, because QVariant would willingly turn 5 into "5" and a single text into a list of one.
TEST_F(FavoritesTest, AStoredValueThatIsNoListOfTextsReadsAsEmpty)
{
    struct Case {
        const char* what;
        QVariant stored;
        QStringList expected;
    };
    const Case cases[] = {
        {"a list of texts", QVariantList{"a", "b"}, {"a", "b"}},
        {"a text", QStringLiteral("matrix"), {}},
        {"a number", 7, {}},
        {"a list with a number", QVariantList{"a", 5, "b"}, {}},
        {"a map", QVariantMap{{"a", "b"}}, {}},
    };
    for (const Case& c : cases) {
        defaults->set(QStringLiteral("favoriteThemes"), c.stored);
        Favorites favorites(*defaults);
        EXPECT_EQ(texts(favorites.ids(Kind::theme)), texts(c.expected)) << c.what;
        // Marking starts over from what was read.
        favorites.set(QStringLiteral("z"), Kind::theme, true);
        // Marking replaces the unusable value: after the number 7 the list is just z, while after
        // a, b it becomes a, b, z.
        EXPECT_EQ(texts(favorites.ids(Kind::theme)), texts(c.expected + QStringList{"z"})) << c.what;
    }
}

// The result follows the order of the items passed in, not the order in which ids were marked.
TEST_F(FavoritesTest, GroupedKeepsTheItemsOrderOnBothSides)
{
    const QList<Item> items{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}};
    const auto idOf = [](const Item& item) { return item.id; };

    const auto split = Favorites::grouped(items, idOf, QSet<QString>{"C", "A"});
    EXPECT_EQ(split.favorites, (QList<Item>{{"A", 1}, {"C", 3}}));
    EXPECT_EQ(split.rest, (QList<Item>{{"B", 2}, {"D", 4}}));

    // Ids that match no item are ignored, and "a" does not match "A", so everything lands in rest.
    const auto none = Favorites::grouped(items, idOf, QSet<QString>{"gone", "a"});
    EXPECT_TRUE(none.favorites.isEmpty());
    EXPECT_EQ(none.rest, items);

    Favorites favorites(*defaults);
    favorites.set(QStringLiteral("D"), Kind::theme, true);
    favorites.set(QStringLiteral("B"), Kind::theme, true);
    favorites.set(QStringLiteral("A"), Kind::prompt, true);
    // D was marked before B, yet B comes first because it does so in items. A stays in rest, since
    // it is a favourite prompt and not a favourite theme.
    const auto themes = favorites.grouped(items, Kind::theme, idOf);
    EXPECT_EQ(themes.favorites, (QList<Item>{{"B", 2}, {"D", 4}}));
    EXPECT_EQ(themes.rest, (QList<Item>{{"A", 1}, {"C", 3}}));
}
