#pragma once
// Colours print as "#RRGGBB" in failure messages, the way the themes are written down.
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string hexText(std::uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", unsigned(colour));
    return text;
}
