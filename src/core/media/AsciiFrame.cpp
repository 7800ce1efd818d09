/*
 * Turns a camera frame into lines of text by sampling one pixel per character and mapping its
 * brightness to the ramp. convert() refuses an unreadable frame first, as luminance() reads
 * without bounds checks.
 */
#include "core/media/AsciiFrame.h"

#include <algorithm>

namespace {

// Leaves out the ramp's closing null.
constexpr int kRampSize = int(std::size(AsciiFrame::ramp)) - 1;

double luminance(const CameraFrame& frame, int x, int y)
{
    const std::uint8_t* row = frame.data + std::int64_t(y) * frame.bytesPerRow;
    // YUYV stores a brightness byte for each pixel at every second place, so no colour weighting
    // is needed.
    if (frame.format == CameraFrame::Format::yuyv)
        return row[2 * x] / 255.0;
    const std::uint8_t* px = row + 4 * x;
    // The bytes lie in blue, green, red order.
    return (0.114 * px[0] + 0.587 * px[1] + 0.299 * px[2]) / 255.0;
}

} // namespace

bool AsciiFrame::readable(const CameraFrame& frame)
{
    if (!frame.data || frame.width <= 0 || frame.height <= 0)
        return false;
    const std::int64_t rowBytes = std::int64_t(CameraFrame::bytesPerPixel(frame.format)) * frame.width;
    if (frame.bytesPerRow < rowBytes)
        return false;
    // The last row needs only its pixels, not its padding.
    return frame.size >= std::int64_t(frame.bytesPerRow) * (frame.height - 1) + rowBytes;
}

QChar AsciiFrame::character(double luminance)
{
    // 0.55 gives index 5; the clamp keeps extremes inside the ramp.
    const int index = std::clamp(int(luminance * 10), 0, kRampSize - 1);
    return QChar(ramp[index]);
}

std::optional<QStringList> AsciiFrame::convert(const CameraFrame& frame, int cols, int rows)
{
    if (!readable(frame))
        return std::nullopt;
    // The view asks for its size in characters; no view is wider than this, so a wild value costs nothing.
    constexpr int ceiling = 1000;
    const int c = std::clamp(cols, minCols, ceiling);
    const int r = std::clamp(rows, minRows, ceiling);
    const std::int64_t w = frame.width;
    const std::int64_t h = frame.height;
    QStringList lines;
    lines.reserve(r);
    for (int row = 0; row < r; ++row) {
        const int y = int(std::min(row * h / r, h - 1));
        QString line;
        line.reserve(c);
        // From the right-hand edge, so the picture reads as a mirror.
        for (int n = c - 1; n >= 0; --n)
            line += character(luminance(frame, int(std::min(n * w / c, w - 1)), y));
        lines << line;
    }
    return lines;
}

int AsciiFrame::colsFor(double width)
{
    // Rounds down: a width of 100 gives 20 columns.
    return std::max(0, int(width / 4.85));
}

int AsciiFrame::rowsFor(double height)
{
    return std::max(0, int(height / 9.6));
}
