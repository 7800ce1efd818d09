#include "core/theme/ThemeCatalog.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The catalog is process-wide; every test starts and ends with only the shipped built-ins.
struct ThemeCatalogTest : ::testing::Test {
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        ThemeCatalog::setOverrides({});
        ThemeCatalog::setUser({});
    }

    static CyberTheme shipped(const QString& id) { return *ThemeCatalog::original(id); }

    static CyberTheme userTheme(const QString& id)
    {
        CyberTheme theme = shipped(QStringLiteral("toxic"));
        theme.id = id;
        theme.name = id.toUpper();
        theme.isBuiltIn = false;
        theme.sourcePath = QStringLiteral("/themes/") + id + QStringLiteral(".quortheme");
        return theme;
    }

    static CyberTheme editedMatrix()
    {
        CyberTheme theme = shipped(QStringLiteral("matrix"));
        theme.name = QStringLiteral("My Rain");
        theme.primary = 0x123456;
        return theme;
    }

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
    EXPECT_EQ(ThemeCatalog::originals().size(), 40);
    EXPECT_EQ(ThemeCatalog::builtIns(), ThemeCatalog::originals());
    EXPECT_EQ(ThemeCatalog::all(), ThemeCatalog::originals());
    EXPECT_EQ(ThemeCatalog::theme(QStringLiteral("no-such-theme")).id, QStringLiteral("neon-tokyo"));
    EXPECT_EQ(ThemeCatalog::find(QStringLiteral("coolant-leak"))->name, QStringLiteral("Coolant Leak"));
}

TEST_F(ThemeCatalogTest, LooksIdsUpExactly)
{
    struct Case {
        const char* id;
        bool found;
    };
    const Case cases[] = {
        {"matrix", true}, {"Matrix", false}, {" matrix", false}, {"matrix ", false}, {"", false}, {"neon", false},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(ThemeCatalog::find(id).has_value(), c.found) << c.id;
        EXPECT_EQ(ThemeCatalog::original(id).has_value(), c.found) << c.id;
        EXPECT_EQ(ThemeCatalog::theme(id).id, c.found ? id : QStringLiteral("neon-tokyo")) << c.id;
    }
}

TEST_F(ThemeCatalogTest, AnOverrideReplacesItsBuiltInButNotTheOriginal)
{
    const CyberTheme edited = editedMatrix();
    ThemeCatalog::setOverrides({{QStringLiteral("matrix"), edited}});

    const QList<CyberTheme> builtIns = ThemeCatalog::builtIns();
    ASSERT_EQ(builtIns.size(), 40);
    EXPECT_EQ(builtIns.at(1), edited);
    EXPECT_EQ(ids(builtIns), ids(ThemeCatalog::originals()));
    EXPECT_EQ(builtIns.at(0), ThemeCatalog::originals().at(0));

    EXPECT_EQ(ThemeCatalog::original(QStringLiteral("matrix"))->name, QStringLiteral("Green Rain"));
    EXPECT_EQ(ThemeCatalog::originals().at(1).name, QStringLiteral("Green Rain"));
    EXPECT_EQ(*ThemeCatalog::find(QStringLiteral("matrix")), edited);
    EXPECT_EQ(ThemeCatalog::theme(QStringLiteral("matrix")), edited);
    EXPECT_EQ(ThemeCatalog::all().at(1), edited);
}

TEST_F(ThemeCatalogTest, AnyStoredOverrideCountsAsModified)
{
    // An override equal to the shipped theme is still an edit the user made.
    ThemeCatalog::setOverrides({{QStringLiteral("matrix"), shipped(QStringLiteral("matrix"))}});
    ThemeCatalog::setUser({userTheme(QStringLiteral("user-a"))});

    struct Case {
        const char* id;
        bool modified;
    };
    const Case cases[] = {{"matrix", true}, {"neon-tokyo", false}, {"user-a", false}, {"nothing", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ThemeCatalog::isModified(QString::fromUtf8(c.id)), c.modified) << c.id;

    ThemeCatalog::setOverrides({});
    EXPECT_FALSE(ThemeCatalog::isModified(QStringLiteral("matrix")));
}

TEST_F(ThemeCatalogTest, TheFallbackIsTheFirstBuiltInWithItsOverride)
{
    CyberTheme tokyo = shipped(QStringLiteral("neon-tokyo"));
    tokyo.glow = 0.1;
    ThemeCatalog::setOverrides({{QStringLiteral("neon-tokyo"), tokyo}});
    EXPECT_EQ(ThemeCatalog::theme(QStringLiteral("no-such-theme")), tokyo);
}

TEST_F(ThemeCatalogTest, UserThemesFollowTheBuiltInsInStoredOrder)
{
    const CyberTheme a = userTheme(QStringLiteral("user-a"));
    const CyberTheme b = userTheme(QStringLiteral("user-b"));
    ThemeCatalog::setUser({b, a});

    const QList<CyberTheme> all = ThemeCatalog::all();
    ASSERT_EQ(all.size(), 42);
    EXPECT_EQ(all.mid(0, 40), ThemeCatalog::builtIns());
    EXPECT_EQ(all.at(40), b);
    EXPECT_EQ(all.at(41), a);
    EXPECT_EQ(ThemeCatalog::builtIns().size(), 40);

    EXPECT_EQ(*ThemeCatalog::find(QStringLiteral("user-a")), a);
    EXPECT_EQ(ThemeCatalog::theme(QStringLiteral("user-b")), b);
    EXPECT_FALSE(ThemeCatalog::original(QStringLiteral("user-a")).has_value());
}

TEST_F(ThemeCatalogTest, AUserThemeIsFoundBeforeABuiltInOfTheSameId)
{
    // The library renames such collisions; the catalog's own order of look-up still decides.
    const CyberTheme impostor = userTheme(QStringLiteral("matrix"));
    ThemeCatalog::setUser({impostor});
    EXPECT_EQ(*ThemeCatalog::find(QStringLiteral("matrix")), impostor);
    EXPECT_EQ(ThemeCatalog::original(QStringLiteral("matrix"))->name, QStringLiteral("Green Rain"));
}

TEST_F(ThemeCatalogTest, WritesReplaceTheWholeValue)
{
    ThemeCatalog::setUser({userTheme(QStringLiteral("user-a")), userTheme(QStringLiteral("user-b"))});
    ThemeCatalog::setUser({userTheme(QStringLiteral("user-c"))});
    EXPECT_EQ(ids(ThemeCatalog::user()), QStringList{QStringLiteral("user-c")});
    EXPECT_FALSE(ThemeCatalog::find(QStringLiteral("user-a")).has_value());

    ThemeCatalog::setOverrides({{QStringLiteral("matrix"), editedMatrix()}});
    CyberTheme toxic = shipped(QStringLiteral("toxic"));
    toxic.glow = 0.2;
    ThemeCatalog::setOverrides({{QStringLiteral("toxic"), toxic}});
    EXPECT_EQ(ThemeCatalog::overrides().size(), 1);
    EXPECT_EQ(ThemeCatalog::theme(QStringLiteral("matrix")), shipped(QStringLiteral("matrix")));
    EXPECT_EQ(ThemeCatalog::theme(QStringLiteral("toxic")), toxic);
}
