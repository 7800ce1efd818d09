#pragma once
// The drawer widget of kind "radar": range rings, a crosshair, a sweep with a fading wedge and contacts
// that light up as it passes, with the lit count and the bearing on top. Up to 20 frames a second, only
// while its slot may run; the sweep angle follows the wall clock, so it resumes where time has put it.
#include "core/ambient/RadarSweep.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QPixmap>
#include <functional>

class Poller;

class RadarSweepWidget : public CyberWidget {
    Q_OBJECT
public:
    static constexpr double frameInterval = 0.05;
    // Seconds since 2001-01-01 00:00 UTC.
    using Clock = std::function<double()>;

    explicit RadarSweepWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    RadarSweepWidget(const CyberTheme& theme, Clock clock, RadarSweep sweep, QWidget* parent = nullptr);

    // The frame on show.
    RadarSweep::Frame frame() const;
    double speed() const;
    int contacts() const;
    const Poller& poller() const { return *m_poller; }

    // One animation frame: the clock's time, then a repaint.
    void tick();

protected:
    void contextChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void schedule();
    // The rings and the crosshair, which change only with the size and the theme.
    const QPixmap& scope(const RadarSweep::Frame& frame);

    Clock m_clock;
    RadarSweep m_sweep;
    double m_seconds;
    Poller* m_poller;
    QPixmap m_scope;
    quint32 m_scopeColor = 0;
};
