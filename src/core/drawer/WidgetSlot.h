#pragma once
// One drawer slot. Its id stays for the slot's whole life (through kind changes, settings, pinning and
// panic mode): views diff by it and the IRC connections are keyed by it.
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetKind.h"

#include <QHashFunctions>
#include <QUuid>

struct WidgetSlot {
    QUuid id = QUuid::createUuid();
    WidgetKind kind;
    bool pinned = false; // shuffle skips a pinned slot
    WidgetConfig config;

    WidgetSlot() = default;
    explicit WidgetSlot(WidgetKind kind, bool pinned = false, WidgetConfig config = {}, QUuid id = QUuid::createUuid());

    // The settings compare as sets of pairs, so insertion order never matters.
    bool operator==(const WidgetSlot&) const = default;

    // The canonical upper-case text form ("6BA7B810-9DAD-11D1-80B4-00C04FD430C8").
    QString idText() const;
};

size_t qHash(const WidgetSlot& slot, size_t seed = 0) noexcept;
