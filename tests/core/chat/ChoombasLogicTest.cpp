/*
 * Pins a seeded roster to exact values, from the raw generator output through the bootstrap to the
 * first tick, and checks how the names and seed settings are read. The same seed has to give the
 * same roster, so the expected numbers and names serve as fixed vectors. The random state travels
 * in the step argument, which a tick takes in and writes back for the next one.
 */
#include "core/chat/ChoombasLogic.h"

#include <gtest/gtest.h>

namespace {

// Reduces a roster to its online names in roster order, so a whole state can be compared with a
// short list.
QStringList onlineNames(const QList<ChoombasBuddy>& roster)
{
    QStringList names;
    for (const ChoombasBuddy& b : roster)
        if (b.online)
            names << b.name;
    return names;
}

} // namespace

TEST(ChoombasLogic, SplitMix64Vectors)
{
    ChoombasLogic::SplitMix64 one(1);
    EXPECT_EQ(one.next(), 0x910A2DEC89025CC1ULL);
    EXPECT_EQ(one.next(), 0xBEEB8DA1658EEC67ULL);
    // A seed of 0 is expected to draw the same as 1, in line with the setting "0" being read as 1
    // further down.
    ChoombasLogic::SplitMix64 zero(0);
    EXPECT_EQ(zero.next(), 0x910A2DEC89025CC1ULL);
    ChoombasLogic::SplitMix64 u(1);
    const double draw = u.unit();
    EXPECT_GE(draw, 0.0);
    EXPECT_LT(draw, 1.0);
    // The upper 53 bits of the draw over 2^53. A double holds both exactly, so an equality check
    // is fair and the result stays below 1.
    EXPECT_EQ(draw, double(0x910A2DEC89025CC1ULL >> 11) / 9007199254740992.0);
}

TEST(ChoombasLogic, DefaultBootstrapAndFirstTick)
{
    const QStringList decks = ChoombasConfig::decks({});
    const std::uint64_t seed = ChoombasConfig::seed({});
    ASSERT_EQ(decks, ChoombasConfig::defaultDecks);
    // The names below follow from these defaults, so a changed default stops the test here and
    // does not show up as a puzzling roster.
    ASSERT_EQ(seed, 11400714820380182448ULL);
    const QList<ChoombasBuddy> roster = ChoombasLogic::bootstrap(decks, seed);
    EXPECT_EQ(onlineNames(roster),
              QStringList({"NEON.KITSUNE", "SYNTH.SAL", "VOID.RUNNER", "PIXEL.RONIN", "DATA.JACKAL"}));
    EXPECT_EQ(ChoombasLogic::onlineCount(roster), 5);

    std::uint64_t step = seed;
    const QList<ChoombasBuddy> next = ChoombasLogic::tick(roster, step, ChoombasConfig::flipChance);
    // VOID.RUNNER and PIXEL.RONIN have gone offline, and nobody new has come online.
    EXPECT_EQ(onlineNames(next), QStringList({"NEON.KITSUNE", "SYNTH.SAL", "DATA.JACKAL"}));
    EXPECT_EQ(step, 0x665A8AEEF450C200ULL);
    // A tick may change who is online but has to leave the names in their places.
    for (int i = 0; i < next.size(); ++i)
        EXPECT_EQ(next[i].name, roster[i].name);
}

TEST(ChoombasLogic, EmptyRosterStillAdvancesTheStep)
{
    std::uint64_t step = 42;
    EXPECT_TRUE(ChoombasLogic::tick({}, step, 0.18).isEmpty());
    // With nobody to draw for, the step still moves on by one draw.
    EXPECT_EQ(step, ChoombasLogic::SplitMix64(42).next());
    EXPECT_TRUE(ChoombasLogic::bootstrap({}, 42).isEmpty());
}

TEST(ChoombasConfig, Names)
{
    struct Case {
        QString names;
        QStringList expected;
    };
    QStringList fifteen, twelve;
    QString fifteenSetting;
    for (int i = 0; i < 15; ++i) {
        fifteen << QStringLiteral("N%1").arg(i);
        if (i < 12)
            twelve << QStringLiteral("N%1").arg(i);
    }
    // Names are split at '|', trimmed, upper-cased and cut to 20 characters, so the 25 letters end
    // at T. Blank ones are dropped, and if none is left the defaults apply. The limit of 12 counts
    // names after repeats are removed: N0 three times over still leaves room for N1 to N11.
    const Case cases[] = {
        {" neo |Neo|ghost||x", {"NEO", "GHOST", "X"}},
        {"abcdefghijklmnopqrstuvwxy", {"ABCDEFGHIJKLMNOPQRST"}},
        {fifteen.join('|'), twelve},
        {"N0|n0|" + fifteen.join('|'), twelve},
        {" | |  || ", ChoombasConfig::defaultDecks},
        {"", ChoombasConfig::defaultDecks},
        {QStringLiteral("straße"), {QStringLiteral("STRASSE")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoombasConfig::decks({{"names", c.names}}), c.expected) << c.names.toStdString();
}

TEST(ChoombasConfig, Seed)
{
    struct Case {
        QString text;
        std::uint64_t expected;
    };
    const std::uint64_t fallback = ChoombasConfig::defaultSeed;
    // 18446744073709551615 is 2^64 - 1, the largest value that fits; one more gives the fallback
    // and does not wrap round to 0. A leading plus and surrounding white space are accepted, while
    // a minus, a lone sign or trailing letters give the fallback.
    const Case cases[] = {
        {"", fallback},
        {"0", 1},
        {"1", 1},
        {"+7", 7},
        {"  42\t", 42},
        {"18446744073709551615", 18446744073709551615ULL},
        {"18446744073709551616", fallback},
        {"99999999999999999999999", fallback},
        {"-3", fallback},
        {"4x", fallback},
        {"+", fallback},
        {"0x10", fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoombasConfig::seed({{"seed", c.text}}), c.expected) << c.text.toStdString();
}
