#include "core/shell/VisibilityOverride.h"

#include <atomic>

namespace VisibilityOverride {

namespace {
std::atomic<bool> g_assumeVisible{false};
}

bool assumeVisible()
{
    return g_assumeVisible.load(std::memory_order_relaxed);
}

void setAssumeVisible(bool on)
{
    g_assumeVisible.store(on, std::memory_order_relaxed);
}

} // namespace VisibilityOverride
