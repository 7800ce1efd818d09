#include "core/shell/IdleZero.h"

#include "core/base/TimelineEpoch.h"
#include "core/shell/PerformanceMods.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

TEST(IdleZero, RulesFollowAttention)
{
    // "attended" stands for the key window of the active program; each row holds for every combination
    // of the inputs it leaves open.
    enum class Attn { any, no, yes };
    struct Case {
        bool enabled;
        bool visible;
        std::optional<bool> locked; // none: any
        Attn attention;
        bool idle;
        bool widgets;
    };
    const Case cases[] = {
        {false, false, {}, Attn::any, false, false}, {false, true, {}, Attn::any, false, true},
        {true, false, {}, Attn::any, true, false},   {true, true, true, Attn::any, true, false},
        {true, true, false, Attn::no, true, false},  {true, true, false, Attn::yes, false, true},
    };
    for (const Case& c : cases) {
        for (int bits = 0; bits < 8; ++bits) {
            const bool key = bits & 1, appActive = bits & 2, locked = bits & 4;
            const bool attended = key && appActive;
            if (c.locked && *c.locked != locked)
                continue;
            if ((c.attention == Attn::no && attended) || (c.attention == Attn::yes && !attended))
                continue;
            SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " visible " << c.visible << " key " << key
                                            << " appActive " << appActive << " locked " << locked);
            EXPECT_EQ(IdleZero::isIdle(c.enabled, key, appActive, c.visible, locked), c.idle);
            EXPECT_EQ(IdleZero::widgetsActive(c.enabled, key, appActive, c.visible, locked), c.widgets);
        }
    }
}

TEST(PerformanceMods, IdleZeroIsTheOneMode)
{
    const PerformanceMods::Mod& mod = PerformanceMods::idleZero();
    EXPECT_EQ(mod.key, "perfIdleZero");
    EXPECT_EQ(mod.code, "F1");
    EXPECT_EQ(mod.title, "Idle-Zero Mode");
    EXPECT_EQ(mod.detail, "Pauses glow, scanlines and widget animation while QuorTerm is in the background or the "
                          "screen is locked.");
    EXPECT_TRUE(mod.defaultOn);
    EXPECT_EQ(PerformanceMods::all(), QList<PerformanceMods::Mod>{mod});
}

TEST(PerformanceMods, IsOnReadsOnlyTruthValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    const PerformanceMods::Mod& mod = PerformanceMods::idleZero();
    PerformanceMods::Mod offByDefault = mod;
    offByDefault.defaultOn = false;

    struct Case {
        const char* name;
        QVariant stored; // invalid: absent
        bool onForIdleZero;
        bool onForOffByDefault;
    };
    const Case cases[] = {
        {"absent", QVariant(), true, false}, {"true", true, true, true},
        {"false", false, false, false},      {"the text yes", QStringLiteral("yes"), true, false},
        {"a number", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.isValid())
            defaults.set(mod.key, c.stored);
        else
            defaults.remove(mod.key);
        EXPECT_EQ(PerformanceMods::isOn(mod, defaults), c.onForIdleZero);
        EXPECT_EQ(PerformanceMods::isOn(offByDefault, defaults), c.onForOffByDefault);
    }
}

TEST(TimelineEpoch, IsTheStartOf2001InUtc)
{
    EXPECT_EQ(timelineEpoch().toSecsSinceEpoch(), 978307200);
    EXPECT_EQ(&timelineEpoch(), &timelineEpoch());
}
