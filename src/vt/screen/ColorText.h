#pragma once
// Colour values in the forms the OSC colour sequences carry, and the default xterm palette.
#include "vt/screen/Terminal.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vt::ColorText {

// Every form XParseColor takes, kept to 8 bits per channel as xterm keeps them: "rgb:h/h/h" (1..4 hex
// digits per channel, scaled), "#rgb" … "#rrrrggggbbbb" (the digits are the top bits: #fff is f0f0),
// "rgbi:r/g/b" (intensities 0..1) and the X colour names. Anything else is no colour.
std::optional<Terminal::Rgb> parse(std::string_view spec);
// The xterm reply form, "rgb:rrrr/gggg/bbbb".
std::string format(Terminal::Rgb c);
// xterm's 16 standard colours, the 6x6x6 cube and 24 greys.
const std::array<Terminal::Rgb, 256>& xtermPalette();

} // namespace vt::ColorText
