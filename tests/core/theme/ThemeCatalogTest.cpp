/*
 * Pins down how the catalog merges three sets of themes: the shipped built-ins, overrides keyed by
 * id, and the user's own. An override takes its built-in's place in the list, while user themes
 * are appended and win a look-up by id. The tests fill the catalog with setOverrides and setUser
 * and read it back through the lists and look-ups; the static originals stay as shipped
 * throughout. Themes are built in memory, so the source paths used here are only values.
 */
#include "core/theme/ThemeCatalog.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every test starts with a catalog of only the shipped built-ins.
struct ThemeCatalogTest : ::testing::Test {
    ThemeCatalog catalog;

    // Dereferences without a check, so the id must be one of the shipped ones.
    static CyberTheme shipped(const QString& id) { return *ThemeCatalog::original(id); }

    // Starts from a shipped theme so that the fields not set here hold sensible values, then
    // changes what makes it a user's: "user-a" is named "USER-A" and has a source path.
    static CyberTheme userTheme(const QString& id)
    {
        CyberTheme theme = shipped(QStringLiteral("toxic"));
        theme.id = id;
        theme.name = id.toUpper();
        theme.isBuiltIn = false;
        theme.sourcePath = QStringLiteral("/themes/") + id + QStringLiteral(".quortheme");
        return theme;
    }

    // Keeps the id "matrix", which ties it to its built-in, but differs in name and colour so that
    // comparisons can tell the two apart.
    static CyberTheme editedMatrix()
    {
        CyberTheme theme = shipped(QStringLiteral("matrix"));
        theme.name = QStringLiteral("My Rain");
        theme.primary = 0x123456;
        return theme;
    }

    // Lets a test compare the order of two lists whose themes differ in content.
    static QStringList ids(const QList<CyberTheme>& themes)
    {
        QStringList out;
        for (const CyberTheme& theme : themes)
            out << theme.id;
        return out;
    }
};

} // namespace

TEST_F(ThemeCatalogTest, WithNothingLoadedHoldsExactlyTheShippedThemes)
{
    // Adding or removing a shipped theme changes this number and the sizes and positions used in
    // the tests below.
    EXPECT_EQ(ThemeCatalog::originals().size(), 40);
    EXPECT_EQ(catalog.builtIns(), ThemeCatalog::originals());
    EXPECT_EQ(catalog.all(), ThemeCatalog::originals());
    EXPECT_EQ(catalog.theme(QStringLiteral("no-such-theme")).id, QStringLiteral("neon-tokyo"));
    EXPECT_EQ(catalog.find(QStringLiteral("coolant-leak"))->name, QStringLiteral("Coolant Leak"));
}

TEST_F(ThemeCatalogTest, LooksIdsUpExactly)
{
    struct Case {
        const char* id;
        bool found;
    };
    // Ids match by case, without trimming and only in full: "neon" does not find "neon-tokyo".
    const Case cases[] = {
        {"matrix", true}, {"Matrix", false}, {" matrix", false}, {"matrix ", false}, {"", false}, {"neon", false},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(catalog.find(id).has_value(), c.found) << c.id;
        EXPECT_EQ(ThemeCatalog::original(id).has_value(), c.found) << c.id;
        // Unlike find and original, theme() has a result for an unknown id: the first built-in.
        EXPECT_EQ(catalog.theme(id).id, c.found ? id : QStringLiteral("neon-tokyo")) << c.id;
    }
}

TEST_F(ThemeCatalogTest, AnOverrideReplacesItsBuiltInButNotTheOriginal)
{
    const CyberTheme edited = editedMatrix();
    catalog.setOverrides({{QStringLiteral("matrix"), edited}});

    const QList<CyberTheme> builtIns = catalog.builtIns();
    ASSERT_EQ(builtIns.size(), 40);
    // matrix is second in the shipped order, and its override must appear at that same position.
    EXPECT_EQ(builtIns.at(1), edited);
    EXPECT_EQ(ids(builtIns), ids(ThemeCatalog::originals()));
    EXPECT_EQ(builtIns.at(0), ThemeCatalog::originals().at(0));

    // Restoring a default relies on this: the shipped value can still be read while an override
    // hides it.
    EXPECT_EQ(ThemeCatalog::original(QStringLiteral("matrix"))->name, QStringLiteral("Green Rain"));
    EXPECT_EQ(ThemeCatalog::originals().at(1).name, QStringLiteral("Green Rain"));
    EXPECT_EQ(*catalog.find(QStringLiteral("matrix")), edited);
    EXPECT_EQ(catalog.theme(QStringLiteral("matrix")), edited);
    EXPECT_EQ(catalog.all().at(1), edited);
}

TEST_F(ThemeCatalogTest, AnyStoredOverrideCountsAsModified)
{
    // An override equal to the shipped theme is still an edit the user made.
    catalog.setOverrides({{QStringLiteral("matrix"), shipped(QStringLiteral("matrix"))}});
    catalog.setUser({userTheme(QStringLiteral("user-a"))});

    struct Case {
        const char* id;
        bool modified;
    };
    // User themes and unknown ids have no override and so are never modified.
    const Case cases[] = {{"matrix", true}, {"neon-tokyo", false}, {"user-a", false}, {"nothing", false}};
    for (const Case& c : cases)
        EXPECT_EQ(catalog.isModified(QString::fromUtf8(c.id)), c.modified) << c.id;

    catalog.setOverrides({});
    EXPECT_FALSE(catalog.isModified(QStringLiteral("matrix")));
}

// The fallback is looked up with overrides applied, so a user who edited neon-tokyo gets the
// edited version and not the shipped one.
TEST_F(ThemeCatalogTest, TheFallbackIsTheFirstBuiltInWithItsOverride)
{
    CyberTheme tokyo = shipped(QStringLiteral("neon-tokyo"));
    tokyo.glow = 0.1;
    catalog.setOverrides({{QStringLiteral("neon-tokyo"), tokyo}});
    EXPECT_EQ(catalog.theme(QStringLiteral("no-such-theme")), tokyo);
}

TEST_F(ThemeCatalogTest, UserThemesFollowTheBuiltInsInStoredOrder)
{
    const CyberTheme a = userTheme(QStringLiteral("user-a"));
    const CyberTheme b = userTheme(QStringLiteral("user-b"));
    // Given as b then a, so that sorting by id would be noticed.
    catalog.setUser({b, a});

    const QList<CyberTheme> all = catalog.all();
    // 40 built-ins and 2 user themes, which puts the latter at positions 40 and 41.
    ASSERT_EQ(all.size(), 42);
    EXPECT_EQ(all.mid(0, 40), catalog.builtIns());
    EXPECT_EQ(all.at(40), b);
    EXPECT_EQ(all.at(41), a);
    EXPECT_EQ(catalog.builtIns().size(), 40);

    EXPECT_EQ(*catalog.find(QStringLiteral("user-a")), a);
    EXPECT_EQ(catalog.theme(QStringLiteral("user-b")), b);
    // original() knows shipped themes only, even when a user theme of that id is loaded.
    EXPECT_FALSE(ThemeCatalog::original(QStringLiteral("user-a")).has_value());
}

TEST_F(ThemeCatalogTest, AUserThemeIsFoundBeforeABuiltInOfTheSameId)
{
    // The library renames such collisions; the catalog's own order of look-up still decides.
    const CyberTheme impostor = userTheme(QStringLiteral("matrix"));
    catalog.setUser({impostor});
    EXPECT_EQ(*catalog.find(QStringLiteral("matrix")), impostor);
    EXPECT_EQ(ThemeCatalog::original(QStringLiteral("matrix"))->name, QStringLiteral("Green Rain"));
}

// Both setters replace what was stored and do not merge, so a caller that changes one entry must
// pass the others along with it.
TEST_F(ThemeCatalogTest, WritesReplaceTheWholeValue)
{
    catalog.setUser({userTheme(QStringLiteral("user-a")), userTheme(QStringLiteral("user-b"))});
    catalog.setUser({userTheme(QStringLiteral("user-c"))});
    EXPECT_EQ(ids(catalog.user()), QStringList{QStringLiteral("user-c")});
    EXPECT_FALSE(catalog.find(QStringLiteral("user-a")).has_value());

    catalog.setOverrides({{QStringLiteral("matrix"), editedMatrix()}});
    CyberTheme toxic = shipped(QStringLiteral("toxic"));
    toxic.glow = 0.2;
    catalog.setOverrides({{QStringLiteral("toxic"), toxic}});
    EXPECT_EQ(catalog.overrides().size(), 1);
    // The second call held only toxic, so matrix has lost its override and reads as shipped again.
    EXPECT_EQ(catalog.theme(QStringLiteral("matrix")), shipped(QStringLiteral("matrix")));
    EXPECT_EQ(catalog.theme(QStringLiteral("toxic")), toxic);
}
