#include "core/shell/LogThrottle.h"

#include <gtest/gtest.h>
#include <vector>

TEST(LogThrottle, AFloodIsLoggedAsABurstThenOneSummaryAMinute)
{
    struct Case {
        qint64 at;            // ms
        const char* expected; // nullptr: nothing logged
    };
    const std::vector<Case> cases = {
        {0, "x"},
        {1, "x"},
        {2, "x"},
        {3, nullptr},
        {4, nullptr},
        {59999, nullptr},
        {60000, "x (3 more like it not logged)"},
        {60001, "x"},
        {60002, "x"},
        {60003, nullptr},
        {200000, "x (1 more like it not logged)"}, // the count survives a quiet spell
        {400000, "x"},                             // a quiet minute starts afresh
        {399000, "x"},                             // a clock that went back starts afresh too
    };
    LogThrottle throttle(3, 60000);
    for (const Case& c : cases) {
        const std::optional<QString> out = throttle.admit(QStringLiteral("x"), c.at);
        if (c.expected)
            EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.at;
        else
            EXPECT_FALSE(out.has_value()) << c.at;
    }
}

TEST(LogThrottle, ALongFloodLogsABoundedNumberOfLines)
{
    LogThrottle throttle;
    int logged = 0;
    for (qint64 i = 0; i < 1'000'000; ++i) // a million reports over ten minutes
        logged += throttle.admit(QStringLiteral("ignored"), i * 6 / 10) ? 1 : 0;
    EXPECT_LE(logged, 5 * 11);
}
