#pragma once
// The terminal's colours: what programs set (OSC 4, 10, 11, 12) over what the view installed from its
// theme. A reset (OSC 104, 110, 111, 112, RIS) goes back to the theme's, never to xterm's.
#include "vt/screen/Terminal.h"

#include <array>
#include <optional>

namespace vt {

struct Palette {
    using Rgb = Terminal::Rgb;
    struct Colors {
        std::array<Rgb, 256> indexed{};
        Rgb fg, bg, cursor;
        // The selection's colours as programs set them (OSC 17, 19); unset, xterm's reverse video.
        std::optional<Rgb> highlight, highlightText;
    };

    Palette(); // xterm's colours until the view installs its theme
    void reset() { live = theme; }

    Colors live;
    Colors theme;
};

} // namespace vt
