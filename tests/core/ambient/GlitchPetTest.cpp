/*
 * Follows a small text pet from system readings to what it shows. CPU load and idle time select
 * one of four moods, and the mood selects a name, a theme colour and a set of animation frames. A
 * refresh stores the readings, works out the mood and moves the animation on if asked to, and the
 * captions are then made from the stored readings. Names typed by the user are cleaned separately.
 */
#include "core/ambient/GlitchPet.h"

#include "core/theme/CyberTheme.h"

#include <gtest/gtest.h>
#include <limits>

TEST(GlitchPet, MoodFollowsLoadAndIdleTime)
{
    using M = GlitchPetMood;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double cpu;
        double idle;
        M::Case mood;
    };
    // Idle time is judged first: from 90 s the pet sleeps whatever the load. After that a load of
    // 0.65 or more means stressed, a load below 0.30 with under 20 s idle means happy, and the
    // rest is calm. A negative idle time counts as active, and a NaN load counts as low.
    const Case cases[] = {
        {0.7, 120, M::asleep},  {0.7, 10, M::stressed}, {0.3, 5, M::calm},       {0.1, 5, M::happy},
        {0.1, 25, M::calm},     {0.1, -1, M::happy},    {-1, 30, M::calm},       {1.5, 30, M::stressed},
        {0.1, 90, M::asleep},   {0.1, 89.9, M::calm},   {0.1, 20, M::calm},      {0.1, 19.9, M::happy},
        {0.65, 0, M::stressed}, {0.6499, 0, M::calm},   {0.30, 0, M::calm},      {0.2999, 0, M::happy},
        {nan, 0, M::happy},     {nan, 95, M::asleep},   {0.99, -5, M::stressed}, {0.5, -1, M::calm},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlitchPetLogic::mood(c.cpu, c.idle), c.mood) << c.cpu << " " << c.idle;
}

TEST(GlitchPet, MoodsHaveTheirNamesAndColours)
{
    // Four different numbers stand in for colours, so a mood that takes the wrong theme field is
    // noticed.
    CyberTheme theme;
    theme.primary = 1;
    theme.ok = 2;
    theme.alert = 3;
    theme.secondary = 4;
    struct Case {
        GlitchPetMood::Case mood;
        const char* raw;
        const char* label;
        std::uint32_t accent;
    };
    const Case cases[] = {
        {GlitchPetMood::calm, "calm", "CALM", 1},
        {GlitchPetMood::happy, "happy", "HAPPY", 2},
        {GlitchPetMood::stressed, "stressed", "STRESSED", 3},
        {GlitchPetMood::asleep, "asleep", "ASLEEP", 4},
    };
    for (const Case& c : cases) {
        const GlitchPetMood mood(c.mood);
        EXPECT_EQ(mood.rawValue(), QString::fromUtf8(c.raw));
        EXPECT_EQ(mood.label(), QString::fromUtf8(c.label));
        EXPECT_EQ(mood.accent(theme), c.accent);
        EXPECT_EQ(GlitchPetMood::fromRaw(QString::fromUtf8(c.raw)), mood);
    }
    // Raw names must match exactly, and an empty one gives no mood instead of a default.
    EXPECT_FALSE(GlitchPetMood::fromRaw(QStringLiteral("Calm")));
    EXPECT_FALSE(GlitchPetMood::fromRaw(QString()));
}

TEST(GlitchPet, NamesAreCleaned)
{
    struct Case {
        QString typed;
        QString shown;
    };
    // Runs of white space become one blank, and the limit is 16 characters as a reader sees them.
    // The emoji takes four UTF-16 units, so 16 of them are 64 units and must not be split. In the
    // case with 15 letters and a blank, the cut falls right after the blank, which is then
    // removed, leaving 15.
    const Case cases[] = {
        {QStringLiteral("  neon   cat "), QStringLiteral("NEON CAT")},
        {QString(), QStringLiteral("RABBIT")},
        {QStringLiteral(" \t\n "), QStringLiteral("RABBIT")},
        {QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("ABCDEFGHIJKLMNOP")},
        {QStringLiteral("abcdefghijklmno pqr"), QStringLiteral("ABCDEFGHIJKLMNO")},
        {QStringLiteral("line\nbreak\ttab"), QStringLiteral("LINE BREAK TAB")},
        {QStringLiteral("👍🏽").repeated(17), QStringLiteral("👍🏽").repeated(16)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlitchPetName::sanitize(c.typed), c.shown) << c.typed.toStdString();
    EXPECT_EQ(GlitchPetName::resolved({}), QStringLiteral("RABBIT"));
    EXPECT_EQ(GlitchPetName::resolved({{"name", "  "}}), QStringLiteral("RABBIT"));
    EXPECT_EQ(GlitchPetName::resolved({{"name", " byte "}}), QStringLiteral("BYTE"));
}

TEST(GlitchPet, ArtFramesAreFourLinesOfNine)
{
    for (const GlitchPetMood::Case mood : GlitchPetMood::allCases)
        for (const GlitchPetArt::Frame& frame : GlitchPetArt::frames(mood))
            for (const QString& line : frame)
                EXPECT_EQ(line.size(), 9) << line.toStdString();
    EXPECT_EQ(GlitchPetArt::frames(GlitchPetMood::calm)[0], GlitchPetArt::frames(GlitchPetMood::calm)[2]);
    EXPECT_EQ(GlitchPetArt::frames(GlitchPetMood::happy)[1][3], QStringLiteral(" /| * |\\ "));
    EXPECT_EQ(GlitchPetArt::frames(GlitchPetMood::asleep)[0][1], QStringLiteral(" ( -.- )z"));
}

TEST(GlitchPet, AMoodChangeRestartsTheAnimation)
{
    GlitchPet pet;
    pet.refresh(0.1, 5, false);
    EXPECT_EQ(pet.mood, GlitchPetMood::happy);
    EXPECT_EQ(pet.frame, 0);
    // The last argument decides whether the animation moves. With false, the readings are taken in
    // and the frame stays.
    pet.refresh(0.1, 5, false);
    EXPECT_EQ(pet.frame, 0);
    for (int expected : {1, 2, 3, 4}) {
        pet.refresh(0.1, 5, true);
        EXPECT_EQ(pet.frame, expected);
        // The counter runs on past the number of frames and is wrapped when the art is fetched:
        // frame 3 shows picture 0 and frame 4 shows picture 1.
        EXPECT_EQ(pet.art(), GlitchPetArt::frames(GlitchPetMood::happy)[size_t(expected % 3)]);
    }
    // The change of mood wins over the request to advance, so the new animation begins at its
    // first picture and not at 5.
    pet.refresh(0.9, 5, true);
    EXPECT_EQ(pet.mood, GlitchPetMood::stressed);
    EXPECT_EQ(pet.frame, 0);
    // Unknown idle time counts as an active user.
    pet.refresh(0.1, std::nullopt, true);
    EXPECT_EQ(pet.mood, GlitchPetMood::happy);
    EXPECT_EQ(pet.idleSeconds, 0);
}

TEST(GlitchPet, CaptionsShowSecondsThenMinutes)
{
    struct Case {
        double idle;
        const char* caption;
    };
    // The unit changes at 90 s, not at 60. Minutes are cut and not rounded: 179 / 60 is 2.98 and
    // shows as 2m.
    const Case cases[] = {{0, "IDLE 0s"}, {89.4, "IDLE 89s"}, {90, "IDLE 1m"}, {179, "IDLE 2m"}, {3600, "IDLE 60m"}};
    for (const Case& c : cases) {
        GlitchPet pet;
        pet.refresh(0, c.idle, false);
        EXPECT_EQ(pet.idleCaption(), QString::fromUtf8(c.caption));
    }
    GlitchPet pet;
    pet.refresh(0.374, 0, false);
    // The number is padded to three places, so the caption keeps its width up to 100%.
    EXPECT_EQ(pet.cpuCaption(), QStringLiteral("CPU  37%"));
    pet.refresh(1, 0, false);
    EXPECT_EQ(pet.cpuCaption(), QStringLiteral("CPU 100%"));
}
