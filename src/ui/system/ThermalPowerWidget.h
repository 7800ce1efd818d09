#pragma once
// The drawer widget of kind "thermal": thermal pressure, the battery's charge, the power into or out of
// it, the time to empty or full, mains power and Low Power Mode. It reads every 5 seconds, off the main
// thread, while its slot may run; the last reading stays on screen while it is paused.
#include "core/system/PowerReading.h"
#include "core/system/ThermalPowerRows.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QString>
#include <optional>

class Poller;
class ThermalLines;
class WidgetMessage;

class ThermalPowerWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit ThermalPowerWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // `root`: the machine it reads, "/" on a real one; tests hand in trees of their own.
    ThermalPowerWidget(const CyberTheme& theme, const QString& root, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();

    // Shows a reading as a poll does.
    void present(const PowerReading& reading);
    // The lines of the reading on show (no battery lines on a machine without one); before the first
    // reading, those a reading of this machine has (battery lines only where it has a battery), so the
    // slot it is first given fits it.
    QSize minimumSizeHint() const override;

    const std::optional<PowerReading>& reading() const { return m_reading; }
    bool showsWaiting() const;
    const Poller& poller() const { return *m_poller; }

protected:
    void themeChanged() override { refresh(); }
    void contextChanged() override;

private:
    void refresh();

    QString m_root;
    // Known at once, so the first layout keeps no room for a battery the machine lacks.
    bool m_hasBattery;
    Poller* m_poller;
    WidgetMessage* m_waiting;
    ThermalLines* m_lines;
    std::optional<PowerReading> m_reading;
};
