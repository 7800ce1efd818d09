/*
 * Pins the headlines that WireLore::headlines builds from a seed and a count. The seed alone
 * decides the text, and the count only decides how much of the sequence is returned. A change in
 * wording or in the order of choices therefore breaks the exact lists here.
 */
#include "core/chat/WireLore.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::uint64_t seed;
    QStringList expected;
};

} // namespace

TEST(WireLore, PinnedSequences)
{
    const Case cases[] = {
        {0,
         {"NETRUNNER LEAK EXPOSES LITTLE CHINA", "PETROCHEM SHARES SURGE 7%",
          QStringLiteral("SMOG INDEX: CRITICAL — KABUKICHO"), "MAXTAC AND ARASAKA IN TALKS OVER WATSON GRID",
          "MONORAIL STALLS ABOVE PACIFICA", "MILITECH BUYS UP DATA HAVENS 8%",
          QStringLiteral("SMOG INDEX: CRITICAL — THE GLEN"), "KANG TAO AND PETROCHEM IN TALKS OVER LITTLE CHINA GRID",
          "BLACKOUT HITS THE BADLANDS", "ARASAKA ANNOUNCES NEW CHROME 12%",
          QStringLiteral("ACID RAIN ADVISORY — THE GLEN"), "NETWATCH AND NETWATCH IN TALKS OVER WATSON GRID"}},
        {944444,
         {"NEON BAN PROTEST FILLS WATSON", "TRAUMA TEAM BUYS UP DATA HAVENS 7%",
          QStringLiteral("HEAT DOME OVER THE CITY — JAPANTOWN"), "ARASAKA AND PETROCHEM IN TALKS OVER THE GLEN GRID"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WireLore::headlines(c.seed, int(c.expected.size())), c.expected) << c.seed;
}

TEST(WireLore, PrefixIsStableAcrossCounts)
{
    // Zero and all bits set are the two ends of the seed range; 7 is an ordinary value between
    // them.
    for (std::uint64_t seed : {std::uint64_t(0), std::uint64_t(7), ~std::uint64_t(0)}) {
        const QStringList twelve = WireLore::headlines(seed, 12);
        ASSERT_EQ(twelve.size(), 12);
        for (int n = 0; n <= 12; ++n)
            EXPECT_EQ(WireLore::headlines(seed, n), twelve.mid(0, n)) << seed << " " << n;
    }
    // A count of zero or below gives an empty list.
    EXPECT_TRUE(WireLore::headlines(5, 0).isEmpty());
    EXPECT_TRUE(WireLore::headlines(5, -3).isEmpty());
}

TEST(WireLore, PercentStaysWithinOneToTwelve)
{
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        const QStringList list = WireLore::headlines(seed, 8);
        // The headline shapes repeat every four entries, so among eight the percentages end
        // entries 1 and 5.
        for (int i : {1, 5}) {
            const QString last = list[i].section(QLatin1Char(' '), -1);
            ASSERT_TRUE(last.endsWith(QLatin1Char('%')));
            // "7%" becomes 7. Text that is no number becomes 0, which the lower bound catches.
            const int pct = last.chopped(1).toInt();
            EXPECT_GE(pct, 1);
            EXPECT_LE(pct, 12);
        }
    }
}
