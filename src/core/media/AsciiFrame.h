#pragma once
// A camera frame as character art: sampled down to a grid (one pixel a character, no averaging),
// mirrored left to right like a looking-glass, and mapped by luminance onto a ten-character ramp.
#include "platform/CameraCapture.h"

#include <QStringList>
#include <optional>

namespace AsciiFrame {

// From dark (a space) to bright.
inline constexpr char16_t ramp[] = u" .:-=+*#%@";
inline constexpr int minCols = 8;
inline constexpr int minRows = 4;

// True when every byte the conversion may read lies inside the frame: a frame of no size, rows shorter
// than their pixels or a buffer shorter than its rows is refused rather than read past its end.
bool readable(const CameraFrame& frame);

// The ramp character for a luminance of 0 to 1 (1 is "@", not past the end).
QChar character(double luminance);

// `rows` strings of `cols` characters, top row first, with at least 8 columns and 4 rows; nothing for
// a frame that is not readable.
std::optional<QStringList> convert(const CameraFrame& frame, int cols, int rows);

// The grid a view area of that size in pixels asks for, before the minimum is applied.
int colsFor(double width);
int rowsFor(double height);

} // namespace AsciiFrame
