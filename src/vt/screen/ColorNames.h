#pragma once
// The X11 colour names (X.Org's rgb.txt) that programs may give to the OSC colour sequences.
#include "vt/screen/Terminal.h"

#include <optional>
#include <string_view>

namespace vt::ColorNames {

// The colour of a name, matched as X does: case and spaces do not count ("Dark Slate Gray").
std::optional<Terminal::Rgb> find(std::string_view name);

} // namespace vt::ColorNames
