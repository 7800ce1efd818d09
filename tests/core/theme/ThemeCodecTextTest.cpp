// Colour text, identifier slugs and number text: the small helpers every theme file goes through.
#include "CodecTestSupport.h"
#include "core/theme/ThemeCodec.h"
#include "core/theme/ThemeNumbers.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

TEST(ThemeCodecHex, WritesSixUpperCaseDigitsOfTheLow24Bits)
{
    struct Case {
        std::uint32_t colour;
        const char* expected;
    };
    // Bits above the low 24 are dropped, not refused: 0x1234567 loses its leading 1 and gives
    // #234567. Small values are padded, so 0 still gives six digits.
    const Case cases[] = {
        {0x00F0FF, "#00F0FF"}, {0x1234567, "#234567"}, {0, "#000000"}, {0xABCDEF, "#ABCDEF"}, {0xFFFFFFFF, "#FFFFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(ThemeCodec::hex(c.colour)), c.expected) << std::hex << c.colour;
}

TEST(ThemeCodecParseHex, AcceptsTheForgivingFormsAndNothingElse)
{
    struct Case {
        const char16_t* text;
        std::optional<std::uint32_t> expected;
    };
    // The leading # is optional and three digits are doubled one by one, so F0A reads as FF00AA.
    // Blanks are trimmed at the ends, including the no-break, ideographic and em spaces, but not
    // after the #. The signed texts are six characters long, so a length check followed by a
    // number parser that accepts a sign would let them through.
    const Case cases[] = {
        {u"#00F0FF", 0x00F0FF},
        {u" #0f0 ", 0x00FF00},
        {u"00f0ff", 0x00F0FF},
        {u"F0A", 0xFF00AA},
        {u"\t#AbCdEf\u00A0", 0xABCDEF},
        {u"\u3000#123456\u2003", 0x123456},
        {u"#00F0F", std::nullopt},
        {u"##0F0", std::nullopt},
        {u"+00F0F", std::nullopt},
        {u"-00F0F", std::nullopt},
        {u"#00F0FF0", std::nullopt},
        {u"# 00F0FF", std::nullopt},
        // Line breaks are not trimmed.
        {u"#00F0FF\n", std::nullopt},
        {u"", std::nullopt},
        {u"#", std::nullopt},
        {u"red", std::nullopt},
        {u"#GGGGGG", std::nullopt},
        // Full-width digits are digits to Unicode, not to a colour.
        {u"#\uFF10\uFF10\uFF10", std::nullopt},
        {u"0x00F0FF", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ThemeCodec::parseHex(text), c.expected) << text.toStdString();
    }
}

TEST(ThemeCodecParseHex, ReadsBackEveryWrittenColour)
{
    // The colours include both ends of the 24-bit range and one with leading zeros, which would
    // come back wrong if the writer left out the padding.
    for (std::uint32_t colour : {0x000000u, 0x00F0FFu, 0x123456u, 0xFEDCBAu, 0xFFFFFFu})
        EXPECT_EQ(ThemeCodec::parseHex(ThemeCodec::hex(colour)), colour);
}

TEST(ThemeCodecSlug, LowerCasesAndJoinsTheLettersAndNumbersWithDashes)
{
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // A run of other characters becomes one dash, and none is left at the ends: "  --Neon__Rain--
    // " gives neon-rain. In "Rock \U0001F918 Roll" the two blanks and the emoji between them make
    // a single dash. Letters and digits of other scripts stay, and a text without any gives an
    // empty slug, which callers have to expect.
    const Case cases[] = {
        {u"My Theme (Night)", u"my-theme-night"},
        {u"neon-tokyo", u"neon-tokyo"},
        {u"  --Neon__Rain--  ", u"neon-rain"},
        {u"----", u""},
        {u"!?*()", u""},
        {u"", u""},
        {u"Caf\u00E9 N\u00BA 7", u"caf\u00E9-n\u00BA-7"},
        // A combining accent stays with its letter.
        {u"Cafe\u0301 Noir", u"cafe\u0301-noir"},
        {u"\u0398\u03B5\u03BC\u03B1 \u0665", u"\u03B8\u03B5\u03BC\u03B1-\u0665"},
        {u"\u6771\u4EAC/\u591C", u"\u6771\u4EAC-\u591C"},
        {u"Rock \U0001F918 Roll", u"rock-roll"},
        {u"clean-room-7", u"clean-room-7"},
        {u"a\tb\nc", u"a-b-c"},
    };
    for (const Case& c : cases) {
        const QString input = QString::fromUtf16(c.text);
        EXPECT_EQ(text(ThemeCodec::slug(input)), text(QString::fromUtf16(c.expected))) << text(input);
        // A slug must be its own slug, or an id would change when it went through the function a
        // second time.
        EXPECT_EQ(text(ThemeCodec::slug(ThemeCodec::slug(input))), text(ThemeCodec::slug(input))) << text(input);
    }
}

TEST(ThemeNumbers, MessagesUseTheShortestTextAndKeepOneDecimalOnWholeNumbers)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Whole numbers get ".0" while they are written plainly, up to 1e15 here. At 1e16 and at
    // 0.00001 the text switches to an exponent and gets no added decimal. NaN and the infinities
    // have a text too, since messages have to name the value they reject.
    const Case cases[] = {
        {2, "2.0"},
        {41, "41.0"},
        {1.01, "1.01"},
        {-0.01, "-0.01"},
        {0.1, "0.1"},
        {7.5, "7.5"},
        {0.3333, "0.3333"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e20, "1.5e+20"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-3, "-3.0"},
        {0, "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(ThemeNumbers::messageText(c.value)), c.expected);
}

TEST(ThemeNumbers, FileNumbersDropTheFractionOfWholeNumbersAndRefuseWhatJsonCannotHold)
{
    struct Case {
        double value;
        std::optional<QByteArray> expected;
    };
    // Unlike the message text, a whole number has no fraction here: 13, not 13.0. Negative zero
    // loses its sign, and NaN and infinity give no text at all.
    const Case cases[] = {
        {13, "13"},
        {13.5, "13.5"},
        {0.13, "0.13"},
        {0, "0"},
        {-0.0, "0"},
        {1e20, "1e+20"},
        {123456.789, "123456.789"},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemeNumbers::jsonText(c.value), c.expected) << c.value;
}

TEST(ThemeNumbers, EveryTextReadsBackAsTheSameDouble)
{
    // Values that are hard to print: thirds without a finite decimal form, the smallest subnormal
    // (5e-324) and the largest finite double. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so the literal itself is already rounded and the text must give back that rounded
    // value.
    for (double value :
         {0.1, 0.13, 1.0 / 3.0, 2.0 / 3.0, 1e-7, 123456789.123, 9007199254740993.0, 5e-324, 1.7976931348623157e308}) {
        const auto text = ThemeNumbers::jsonText(value);
        // Stops here when there is no text, since the next line dereferences it.
        ASSERT_TRUE(text);
        EXPECT_EQ(text->toDouble(), value) << text->toStdString();
    }
}
