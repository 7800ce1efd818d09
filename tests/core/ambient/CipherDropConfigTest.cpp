#include "core/ambient/CipherDropConfig.h"

#include <gtest/gtest.h>
#include <limits>

TEST(CipherDropConfig, IntervalReadsLooselyAndClamps)
{
    struct Case {
        std::optional<QString> text;
        double expected;
    };
    const Case cases[] = {
        {std::nullopt, 12},
        {QString(), 12},
        {QStringLiteral("20"), 20},
        {QStringLiteral(" 20s "), 20},
        {QStringLiteral("7,5"), 7.5},
        {QStringLiteral("s1s5s"), 15},
        {QStringLiteral("fast"), 12},
        {QStringLiteral("2"), 5},
        {QStringLiteral("500"), 120},
        {QStringLiteral("1e999"), 120},
        {QStringLiteral("-1e999"), 5},
        {QStringLiteral("120S"), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CipherDropConfig::interval(c.text), c.expected)
            << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(CipherDropConfig, StoreWritesTheClampedValue)
{
    struct Case {
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        {12, "12"},
        {45, "45"},
        {7.5, "7.5"},
        {1, "5"},
        {1000, "120"},
        {std::numeric_limits<double>::quiet_NaN(), "5"},
        {std::numeric_limits<double>::infinity(), "120"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CipherDropConfig::store(c.seconds), QString::fromUtf8(c.expected)) << c.seconds;
    for (double preset : CipherDropConfig::presets)
        EXPECT_EQ(CipherDropConfig::interval(CipherDropConfig::store(preset)), preset);
}
