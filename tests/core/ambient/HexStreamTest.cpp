/*
 * Checks the text of a scrolling hex dump, the addresses its lines carry and the colours of its
 * rows. The formatter is tested alone against exact strings; the stream runs on seeded generators,
 * so its random start page and planted words repeat from run to run. appear() fills a stream once,
 * then each tick() adds a line, and old lines drop off the front once the limit is reached.
 */
#include "core/ambient/HexStream.h"

#include "core/theme/BuiltInThemes.h"
#include "core/theme/CyberTheme.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(HexStream, LineLayout)
{
    struct Case {
        std::uint64_t address;
        std::array<std::uint8_t, 8> bytes;
        const char* line;
    };
    // The bytes sit on the edges of the printable range: 32 and 126 show as themselves, 31 and 127
    // as dots. Eight address digits are a minimum, so 0x10 is padded while 0x1234567890 keeps its
    // ten.
    const Case cases[] = {
        {0x7FF00000, {0, 31, 32, 127, 255, 'A', '~', '|'}, "7ff00000  00 1f 20 7f ff 41 7e 7c  |.. ..A~||"},
        {0x7FFFF008, {'x', 'y', 'R', 'O', 'O', 'T', 1, 2}, "7ffff008  78 79 52 4f 4f 54 01 02  |xyROOT..|"},
        {0x10, {}, "00000010  00 00 00 00 00 00 00 00  |........|"},
        {0x1234567890ULL, {}, "1234567890  00 00 00 00 00 00 00 00  |........|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexStream::line(c.address, c.bytes), QString::fromUtf8(c.line));
}

TEST(HexStream, AddressesRunEightApartFromARandomPage)
{
    const QRegularExpression layout(QStringLiteral("^[0-9a-f]{8}  [0-9a-f]{2}( [0-9a-f]{2}){7}  \\|[ -~]{8}\\|$"));
    for (quint32 seed : {1U, 2U, 99U}) {
        QRandomGenerator random(seed);
        HexStream stream(&random);
        const std::uint64_t first = stream.address();
        EXPECT_EQ(first % 4096, 0U);
        EXPECT_GE(first, 0x7FF00000U);
        EXPECT_LE(first, 0x7FFFF000U);
        stream.appear();
        stream.appear(); // only once
        ASSERT_EQ(stream.lines().size(), 8);
        for (int i = 0; i < 100; ++i)
            stream.tick();
        EXPECT_EQ(stream.lines().size(), HexStream::kept);
        // 8 lines from appear() and 100 ticks make 108. With 40 kept, the oldest one left is
        // number 68 counting from zero, at first + 544.
        std::uint64_t expected = first + 8 * (108 - 40);
        for (const QString& line : stream.lines()) {
            EXPECT_EQ(line.size(), 45);
            EXPECT_TRUE(layout.match(line).hasMatch()) << line.toStdString();
            EXPECT_EQ(line.left(8).toULongLong(nullptr, 16), expected);
            expected += 8;
        }
        EXPECT_EQ(stream.address(), expected);
    }
}

TEST(HexStream, WordsArePlantedInAboutOneLineInFour)
{
    QRandomGenerator random(5);
    HexStream stream(&random);
    int planted = 0;
    const int total = 2000;
    for (int i = 0; i < total; ++i) {
        // The text column starts at 8 + 2 + 23 + 2 + 1 = 36, and a planted word begins at its
        // third character.
        const QString text = stream.next().mid(36, 8);
        for (const char* word : HexStream::words)
            if (text.mid(2, 4) == QLatin1String(word)) {
                ++planted;
                break;
            }
    }
    EXPECT_GT(planted, total / 6);
    EXPECT_LT(planted, total / 3);
}

TEST(HexStream, RowColours)
{
    const CyberTheme theme = BuiltInThemes::make().first();
    // A single row is both first and last, and the colour of the last row wins.
    EXPECT_EQ(HexStream::rowColor(theme, 0, 1), CyberTheme::color(theme.secondary));
    EXPECT_EQ(HexStream::rowColor(theme, 9, 10), CyberTheme::color(theme.secondary));
    EXPECT_EQ(HexStream::rowColor(theme, 0, 10), CyberTheme::color(theme.primary));
    EXPECT_EQ(HexStream::rowColor(theme, 8, 10), CyberTheme::color(theme.primary));
    EXPECT_EQ(HexStream::rowColor(theme, 5, 10), CyberTheme::color(theme.primary, 0.65));
}
