/*
 * Builds a slot, writes its id as text and hashes it.
 */
#include "core/drawer/WidgetSlot.h"

WidgetSlot::WidgetSlot(WidgetKind kind, bool pinned, WidgetConfig config, QUuid id)
    : id(id), kind(kind), pinned(pinned), config(std::move(config))
{
}

QString WidgetSlot::idText() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

size_t qHash(const WidgetSlot& slot, size_t seed) noexcept
{
    // Mixes in the four fields that operator== compares; hashing something the comparison ignores
    // would let equal slots hash differently.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, slot.id);
    seed = combine(seed, slot.kind.rawValue());
    seed = combine(seed, slot.pinned);
    for (auto it = slot.config.cbegin(); it != slot.config.cend(); ++it) {
        seed = combine(seed, it.key());
        seed = combine(seed, it.value());
    }
    return seed;
}
