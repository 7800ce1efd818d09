#pragma once
// What a widget learns from the place it sits in: whether it may run, its slot's settings, a way to write
// one setting back, the drawer's content scale, which slot it is in, and the program's shared objects. The
// drawer host supplies the active flag, the scale and the shared objects; the slot view adds the rest. A
// widget outside any slot gets the defaults.
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetServices.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// Writes one key of the slot's settings; a blank value removes the key. Safe to call from any thread
// and after the drawer or the slot is gone (it then does nothing). A default one does nothing.
class WidgetSetConfig {
public:
    using Write = std::function<void(const QString& key, const QString& value)>;

    WidgetSetConfig() = default;
    explicit WidgetSetConfig(Write write) : m_write(std::move(write)) {}

    void operator()(const QString& key, const QString& value) const
    {
        if (m_write)
            m_write(key, value);
    }

private:
    Write m_write;
};

struct WidgetContext {
    bool widgetsActive = true;
    WidgetConfig widgetConfig;
    WidgetSetConfig widgetSetConfig;
    double widgetPanelScale = 1.0;
    int widgetSlotIndex = -1;
    std::optional<QUuid> widgetSlotID;
    WidgetServices services;
};
