#pragma once
// The drawer widget of kind "globe": a spinning globe of text characters with arcs travelling across
// it, up to 12 frames a second while its slot may run. With a "traceroute" target it traces the route
// every two minutes and links the hops; a corner block says which mode is on.
#include "core/ambient/GlobeTrace.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <functional>

class Poller;

class GlobeTraceWidget : public CyberWidget {
    Q_OBJECT
public:
    // Seconds since 2001-01-01 00:00 UTC.
    using Clock = std::function<double()>;

    explicit GlobeTraceWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    GlobeTraceWidget(const CyberTheme& theme, Clock clock, QString tool, QWidget* parent = nullptr);

    const GlobeTrace& trace() const { return m_trace; }
    const Poller& framePoller() const { return *m_frames; }
    const Poller& tracePoller() const { return *m_tracer; }
    QString target() const;
    double speed() const;
    GlobeTrace::Frame frame() const;
    // The corner block, line by line.
    QStringList overlay() const;
    QList<QRectF> paintedRows() const override;

    // One animation frame: the clock's time, then a repaint.
    void tick();

protected:
    void contextChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Corner {
        QStringList lines; // as drawn
        QList<QRectF> rows;
    };
    Corner cornerBlock() const;
    void schedule();
    void runTrace(std::function<void()> done);

    Clock m_clock;
    QString m_tool;
    double m_seconds;
    GlobeTrace m_trace;
    Poller* m_frames;
    Poller* m_tracer;
};
