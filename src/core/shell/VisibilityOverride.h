#pragma once
// A debugging switch that makes every window count as visible, so work that pauses for hidden windows
// can be watched with the window covered. Off at start; nothing in the interface turns it on.
namespace VisibilityOverride {

bool assumeVisible();
void setAssumeVisible(bool on);

} // namespace VisibilityOverride
