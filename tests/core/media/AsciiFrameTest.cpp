#include "core/media/AsciiFrame.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A BGRA picture filled with one grey, with `pad` spare bytes at the end of each row.
struct Picture {
    int width;
    int height;
    int pad = 0;
    std::vector<std::uint8_t> bytes;

    Picture(int w, int h, std::uint8_t grey = 0, int padding = 0)
        : width(w), height(h), pad(padding), bytes(std::size_t((4 * w + padding) * h), grey)
    {
    }
    int stride() const { return 4 * width + pad; }
    void set(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r)
    {
        std::uint8_t* px = bytes.data() + y * stride() + 4 * x;
        px[0] = b;
        px[1] = g;
        px[2] = r;
        px[3] = 255;
    }
    CameraFrame frame() const
    {
        return {CameraFrame::Format::bgra, bytes.data(), std::int64_t(bytes.size()), width, height, stride()};
    }
};

} // namespace

TEST(AsciiFrame, LuminanceMapsOntoTheRamp)
{
    struct Case {
        std::uint8_t b, g, r;
        QChar expected;
    };
    const Case cases[] = {
        {255, 255, 255, u'@'},                        // index 9, not one past the end
        {0, 0, 0, u' '},       {128, 128, 128, u'+'}, // 0.502 → index 5
        {255, 0, 0, u'.'},                            // blue alone: 0.114
        {0, 255, 0, u'+'},                            // green alone: 0.587
        {0, 0, 255, u':'},                            // red alone: 0.299
    };
    for (const Case& c : cases) {
        Picture p(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.set(x, y, c.b, c.g, c.r);
        const auto lines = AsciiFrame::convert(p.frame(), 8, 4);
        ASSERT_TRUE(lines);
        for (const QString& line : *lines)
            EXPECT_EQ(line, QString(8, c.expected)) << int(c.b) << ',' << int(c.g) << ',' << int(c.r);
    }
    EXPECT_EQ(AsciiFrame::character(0.5), u'+');
    EXPECT_EQ(AsciiFrame::character(1.0), u'@');
}

TEST(AsciiFrame, MirrorsLeftToRight)
{
    // A bright column at the camera's left edge shows at the right end of every line.
    Picture p(40, 20, 0, 12);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 5; ++x)
            p.set(x, y, 255, 255, 255);
    const auto lines = AsciiFrame::convert(p.frame(), 8, 4);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 4);
    for (const QString& line : *lines)
        EXPECT_EQ(line, QStringLiteral("       @"));
}

TEST(AsciiFrame, SamplesTheNearestPixelOfEachCell)
{
    // Row r reads source row r × H / R; column n reads x = n × W / C, mirrored.
    Picture p(16, 8);
    p.set(2, 2, 255, 255, 255); // cell n = 1 (x = 2), row r = 1 (y = 2) of an 8 × 4 grid
    p.set(3, 2, 255, 255, 255); // between samples: never read
    const auto lines = AsciiFrame::convert(p.frame(), 8, 4);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, QStringList({"        ", "      @ ", "        ", "        "}));
}

TEST(AsciiFrame, GridFollowsTheViewArea)
{
    struct Case {
        double width, height;
        int cols, rows;         // asked for by the view
        int gridCols, gridRows; // converted
    };
    const Case cases[] = {
        {340, 200, 70, 20, 70, 20},
        {20, 20, 4, 2, 8, 4},
        {0, 0, 0, 0, 8, 4},
    };
    Picture p(64, 48, 200);
    for (const Case& c : cases) {
        EXPECT_EQ(AsciiFrame::colsFor(c.width), c.cols);
        EXPECT_EQ(AsciiFrame::rowsFor(c.height), c.rows);
        const auto lines = AsciiFrame::convert(p.frame(), c.cols, c.rows);
        ASSERT_TRUE(lines);
        ASSERT_EQ(lines->size(), c.gridRows);
        for (const QString& line : *lines)
            EXPECT_EQ(line.size(), c.gridCols);
    }
}

TEST(AsciiFrame, ReadsTheLumaOfYuyv)
{
    // Y U Y V: only every other byte is a pixel's brightness.
    std::vector<std::uint8_t> bytes(16 * 4 * 2, 128);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            bytes[std::size_t(y * 32 + 2 * x)] = x < 8 ? 255 : 0;
    const CameraFrame frame{CameraFrame::Format::yuyv, bytes.data(), std::int64_t(bytes.size()), 16, 4, 32};
    const auto lines = AsciiFrame::convert(frame, 8, 4);
    ASSERT_TRUE(lines);
    for (const QString& line : *lines)
        EXPECT_EQ(line, QStringLiteral("    @@@@"));
}

TEST(AsciiFrame, RefusesFramesThatWouldBeReadPastTheirEnd)
{
    Picture p(10, 10, 255);
    struct Case {
        const char* name;
        int width, height, bytesPerRow;
        std::int64_t size;
        bool readable;
        const std::uint8_t* data = nullptr; // the picture's bytes when not given
    };
    const std::int64_t all = std::int64_t(p.bytes.size());
    // Padded rows whose last row holds only its pixels: a buffer of exactly that size.
    const std::vector<std::uint8_t> padded(48 * 9 + 40, 255);
    const Case cases[] = {
        {"whole", 10, 10, 40, all, true},
        {"zero width", 0, 10, 40, all, false},
        {"zero height", 10, 0, 40, all, false},
        {"negative width", -3, 10, 40, all, false},
        {"rows shorter than their pixels", 10, 10, 39, all, false},
        {"buffer shorter than its rows", 10, 10, 40, all - 1, false},
        {"last row needs only its pixels", 10, 10, 48, std::int64_t(padded.size()), true, padded.data()},
    };
    for (const Case& c : cases) {
        const CameraFrame frame{
            CameraFrame::Format::bgra, c.data ? c.data : p.bytes.data(), c.size, c.width, c.height, c.bytesPerRow};
        EXPECT_EQ(AsciiFrame::readable(frame), c.readable) << c.name;
        EXPECT_EQ(AsciiFrame::convert(frame, 60, 20).has_value(), c.readable) << c.name;
    }
    const CameraFrame none{CameraFrame::Format::bgra, nullptr, 400, 10, 10, 40};
    EXPECT_FALSE(AsciiFrame::convert(none, 60, 20));
    // A wild grid is held to a bounded size.
    const auto huge = AsciiFrame::convert(p.frame(), 1 << 30, 1 << 30);
    ASSERT_TRUE(huge);
    EXPECT_LE(huge->size(), 1000);
}
