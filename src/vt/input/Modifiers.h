#pragma once
// Keyboard modifiers shared by the key and mouse encoders. The values are xterm's modifier bits, so a
// key report's modifier parameter is 1 + the set's value.
#include <cstdint>

namespace vt {

enum class Mods : uint8_t {
    None = 0,
    Shift = 1,
    Alt = 2,
    Ctrl = 4,
    Meta = 8,
    // Not a modifier of key reports: the keypad's lock, which makes its keys send their characters.
    NumLock = 16,
};

constexpr Mods operator|(Mods a, Mods b)
{
    return Mods(uint8_t(a) | uint8_t(b));
}
constexpr Mods operator&(Mods a, Mods b)
{
    return Mods(uint8_t(a) & uint8_t(b));
}
constexpr Mods& operator|=(Mods& a, Mods b)
{
    return a = a | b;
}
// true when every modifier of `wanted` is in `set`
constexpr bool has(Mods set, Mods wanted)
{
    return (set & wanted) == wanted && wanted != Mods::None;
}

} // namespace vt
