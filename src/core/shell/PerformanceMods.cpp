/*
 * Builds the mode and its list once, on first use, and decides a switch from the stored setting or
 * the mode's own default.
 */
#include "core/shell/PerformanceMods.h"

#include "platform/Defaults.h"

namespace PerformanceMods {

const Mod& idleZero()
{
    static const Mod mod{
        QStringLiteral("perfIdleZero"),
        QStringLiteral("F1"),
        QStringLiteral("Idle-Zero Mode"),
        QStringLiteral("Pauses glow, scanlines and widget animation while QuorTerm is in the background or the "
                       "screen is locked."),
        true,
    };
    return mod;
}

const QList<Mod>& all()
{
    // The list holds a copy, so compare entries by value, not by address.
    static const QList<Mod> mods{idleZero()};
    return mods;
}

bool isOn(const Mod& mod, const Defaults& defaults)
{
    const QVariant value = defaults.object(mod.key);
    // Without this type check, a stored integer 0 would switch Idle-Zero off.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return mod.defaultOn;
}

} // namespace PerformanceMods
