/*
 * Tests an animated text face whose speech bubble moves through a pool of quips. One frequency
 * number drives it all: it sets the gap between quips, the chance of a glitch and the chance of a
 * visibility flip. Every step advances the tick, and when the tick reaches nextSwap a new quip
 * appears behind noise that fades over the next ticks. Fixed seeds make the random parts
 * repeatable, and long runs compare their shares with the expected odds.
 */
#include "core/ambient/GlitchFace.h"

#include "core/ambient/GlitchMessages.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(GlitchMessages, ThePoolHolds224DistinctShortCapitalQuips)
{
    const QStringList& all = GlitchMessages::all();
    ASSERT_EQ(all.size(), 224);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 224);
    for (const QString& quip : all) {
        SCOPED_TRACE(quip.toStdString());
        EXPECT_GE(quip.size(), 10);
        EXPECT_LE(quip.size(), 32);
        EXPECT_EQ(quip, quip.toUpper());
        // Two characters outside ASCII are allowed, the ellipsis and the note.
        for (QChar c : quip)
            EXPECT_TRUE(c.unicode() < 0x80 || c == u'…' || c == u'♪');
    }
    // Rows the pool keeps in their places, by theme.
    struct Case {
        const char* quip;
        int from;
        int to;
    };
    // Both bounds are inclusive row numbers. The last entry has 223 twice, which pins it to the
    // end of the pool. A missing quip gives row -1 and fails the lower bound.
    const Case cases[] = {
        {"I SEE YOU.", 0, 40},
        {"TRACE AT 87%… 91%…", 0, 40},
        {"HANDSHAKE REFUSED. BY WHOM?", 0, 40},
        {"DECRYPTING… 3% (EST. FOREVER)", 41, 73},
        {"PORT KNOCK: ♪ ♪ ♪", 41, 73},
        {"404: FACE NOT FOUND.", 74, 105},
        {"TODAY'S MOOD: 503.", 74, 105},
        {"KERNEL PANIC. MAKE IT FASHION.", 106, 205},
        {"OCSP SAID: TRY AGAIN LATER.", 206, 223},
        {"WAKE THE DECK. SLEEP THE WORLD.", 223, 223},
    };
    for (const Case& c : cases) {
        const qsizetype row = all.indexOf(QString::fromUtf8(c.quip));
        EXPECT_GE(row, c.from) << c.quip;
        EXPECT_LE(row, c.to) << c.quip;
    }
}

TEST(GlitchMessages, TheGapShrinksWithTheFrequencyWithinItsRange)
{
    struct Case {
        double frequency;
        int low;
        int high;
    };
    // Gaps are counted in ticks, and the bounds fit 2.5 s and 7 s in ticks of 0.12 s, divided by
    // the square root of the frequency. At 0.4 that is 20.8 / 0.632 = 32.9 and 58.3 / 0.632 =
    // 92.2, cut to 32 and 92. Frequencies outside 0.4 to 4.5 act like the nearer end, and NaN acts
    // like 0.4.
    const Case cases[] = {
        {0.4, 32, 92},
        {1.0, 20, 58},
        {2.2, 14, 39},
        {4.5, 9, 27},
        {10, 9, 27},
        {0.1, 32, 92},
        {std::numeric_limits<double>::quiet_NaN(), 32, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        QRandomGenerator random(42);
        // Both start values lie outside the possible gaps, so the first draw replaces them.
        int lowest = 1000;
        int highest = 0;
        for (int i = 0; i < 5000; ++i) {
            const int gap = GlitchMessages::nextGap(c.frequency, random);
            lowest = std::min(lowest, gap);
            highest = std::max(highest, gap);
        }
        EXPECT_GE(lowest, c.low);
        EXPECT_LE(highest, c.high);
        // Both ends of the range are reached, so the draw spans 2.5 to 7 s.
        EXPECT_LE(lowest, c.low + 1);
        EXPECT_GE(highest, c.high - 1);
    }
}

TEST(GlitchFace, SettingsReadAsTheTableSays)
{
    struct Case {
        WidgetConfig config;
        double freq;
    };
    // Blanks around the name are ignored but its case counts, so "CHAOS" falls back to 1.0 like an
    // unknown word.
    const Case cases[] = {
        {{}, 1.0},
        {{{"frequency", "low"}}, 0.4},
        {{{"frequency", " high\t"}}, 2.2},
        {{{"frequency", "chaos"}}, 4.5},
        {{{"frequency", "CHAOS"}}, 1.0},
        {{{"frequency", "normal"}}, 1.0},
        {{{"frequency", "wild"}}, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlitchFace::freq(c.config), c.freq) << c.config.value("frequency").toStdString();

    EXPECT_EQ(GlitchFace::quotes({{"messages", "ONE| |TWO|"}}), (QStringList{"ONE", "TWO"}));
    EXPECT_EQ(GlitchFace::quotes({{"messages", "  ONLY ME  "}}), QStringList{"ONLY ME"});
    EXPECT_EQ(GlitchFace::quotes({{"messages", " | |\t| "}}), GlitchMessages::all());
    EXPECT_EQ(GlitchFace::quotes({}), GlitchMessages::all());
}

TEST(GlitchFace, NoiseReplacesAllButSpacesAtFullChance)
{
    QRandomGenerator random(5);
    GlitchFace face(&random);
    const QString text = GlitchFace::art()[4];
    const QString full = face.render(text, 1.0);
    // The loop reads both strings at the same index, so a length mismatch has to stop the test.
    ASSERT_EQ(full.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u' ')
            EXPECT_EQ(full[i], u' ');
        else
            EXPECT_TRUE(GlitchFace::noise().contains(full[i])) << i;
    }
    // A chance of zero or less leaves the text untouched.
    EXPECT_EQ(face.render(text, 0.0), text);
    EXPECT_EQ(face.render(text, -1.0), text);
    EXPECT_EQ(face.render(text), text); // no glitch yet
    EXPECT_EQ(GlitchFace::noise().size(), 14);
    // Equal widths keep the rows of the face aligned.
    for (const QString& row : GlitchFace::art())
        EXPECT_EQ(row.size(), 16);
}

TEST(GlitchFace, TwoQuipsAlternateAfterTheFirstChange)
{
    QRandomGenerator random(77);
    GlitchFace face(&random);
    face.useQuotes(GlitchFace::quotes({{"messages", "ALPHA QUIP|BETA QUIP"}}));
    // useQuotes() doesn't touch the bubble: the first built-in quip stays until tick firstSwap.
    // The loop stops one tick before that.
    for (int i = 1; i < GlitchFace::firstSwap; ++i) {
        face.step(4.5);
        EXPECT_EQ(face.bubble, GlitchMessages::all().front());
    }
    QString previous;
    int changes = 0;
    for (int i = 0; i < 3000; ++i) {
        // Has to be read before the step, because a step that changes the quip also sets the next
        // nextSwap.
        const int swapAt = face.nextSwap;
        face.step(4.5);
        if (face.tick < swapAt)
            continue;
        ++changes;
        EXPECT_TRUE(face.bubble == "ALPHA QUIP" || face.bubble == "BETA QUIP");
        EXPECT_NE(face.bubble, previous);
        previous = face.bubble;
        EXPECT_EQ(face.decode, GlitchFace::decodeTicks);
        // The new gap is already drawn, and at frequency 4.5 it lies between 9 and 27 ticks.
        EXPECT_GE(face.nextSwap - face.tick, 9);
        EXPECT_LE(face.nextSwap - face.tick, 27);
    }
    // Even with the longest gap of 27 ticks, 3000 steps hold at least 111 changes.
    EXPECT_GT(changes, 100);
}

TEST(GlitchFace, TheDecodeEffectFadesOverThreeTicks)
{
    QRandomGenerator random(8);
    GlitchFace face(&random);
    face.useQuotes({QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")});
    while (face.tick < GlitchFace::firstSwap)
        face.step(1.0);
    EXPECT_EQ(face.decode, 3);
    const QString quip = face.bubble;
    for (int expected : {2, 1, 0}) {
        // The next swap is at least 20 ticks away after a change at frequency 1.0, so these three
        // steps can't start a new decode.
        face.step(0.0);
        EXPECT_EQ(face.decode, expected);
        if (expected == 0) {
            // bubble holds the plain quip and bubbleText what is shown of it. They are compared
            // once the decode has run out, since noise may still cover letters before that.
            EXPECT_EQ(face.bubbleText, quip);
        }
    }
}

TEST(GlitchFace, GlitchAndFlickerFollowTheFrequency)
{
    // Over many ticks the share of glitching ticks and visibility flips sits near its probability.
    struct Case {
        double freq;
        double glitches;
        double flips;
    };
    // The odds grow in step with the frequency: 0.15 and 0.025 per tick at 1.0, so 4.5 gives 0.675
    // and 0.1125.
    for (const Case c : {Case{0.4, 0.06, 0.01}, Case{1.0, 0.15, 0.025}, Case{4.5, 0.675, 0.1125}}) {
        SCOPED_TRACE(c.freq);
        QRandomGenerator random(quint32(c.freq * 100));
        GlitchFace face(&random);
        const int ticks = 20000;
        int glitching = 0;
        int flips = 0;
        for (int i = 0; i < ticks; ++i) {
            const bool wasVisible = face.visible;
            face.step(c.freq);
            glitching += face.glitch > 0;
            flips += face.visible != wasVisible;
            if (face.glitch > 0) {
                EXPECT_GE(face.glitch, 0.1);
                EXPECT_LE(face.glitch, 0.5);
                EXPECT_LE(std::abs(face.jitter), GlitchFace::maxJitter);
            } else {
                // A tick without a glitch must put back the straight position and the clean rows,
                // or the last distortion would stay visible.
                EXPECT_EQ(face.jitter, 0);
                EXPECT_EQ(face.faceRows, GlitchFace::art());
            }
        }
        EXPECT_NEAR(double(glitching) / ticks, c.glitches, 0.02);
        EXPECT_NEAR(double(flips) / ticks, c.flips, 0.01);
    }
}
