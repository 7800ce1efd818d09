#pragma once
// The 40 themes that ship inside the program. They never change at run time: an edited built-in is
// kept as an override by the theme library, and these definitions stay for restoring it.
#include "core/theme/CyberTheme.h"

#include <QList>
#include <cstddef>

namespace BuiltInThemes {

inline constexpr std::size_t count = 40;

// A fresh copy of all of them, "neon-tokyo" first. ThemeCatalog::originals() keeps the one shared list.
QList<CyberTheme> make();

} // namespace BuiltInThemes
