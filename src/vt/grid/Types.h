#pragma once
// Strong types shared by the engine. An absolute row is never a plain int: it counts every row the
// session ever produced (scrollback included) and keeps counting after old rows are evicted.
#include <compare>
#include <cstdint>

namespace vt {

struct AbsRow {
    int64_t value = 0;
    constexpr AbsRow() = default;
    constexpr explicit AbsRow(int64_t v) : value(v) {}
    constexpr auto operator<=>(const AbsRow&) const = default;
    constexpr AbsRow operator+(int64_t d) const { return AbsRow(value + d); }
    constexpr AbsRow operator-(int64_t d) const { return AbsRow(value - d); }
    constexpr int64_t operator-(AbsRow o) const { return value - o.value; }
};

// A column on the screen, 0-based.
struct Column {
    int value = 0;
    constexpr Column() = default;
    constexpr explicit Column(int v) : value(v) {}
    constexpr auto operator<=>(const Column&) const = default;
};

// A cell position in absolute coordinates (used by selection and queries).
struct CellPos {
    AbsRow row;
    Column col;
    constexpr auto operator<=>(const CellPos&) const = default;
};

} // namespace vt
