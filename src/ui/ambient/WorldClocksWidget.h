#pragma once
// The drawer widget of kind "clocks": up to six labelled clocks, each with a sun or moon for the time of
// day there, the weekday and the time with seconds. It ticks once a second while its slot may run; the
// clocks stand still otherwise and catch up on the first tick after.
#include "core/ambient/WorldClockZones.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QDateTime>
#include <functional>

class Defaults;
class Poller;

class WorldClocksWidget : public CyberWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit WorldClocksWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    WorldClocksWidget(const CyberTheme& theme, Defaults& defaults, Clock clock, QWidget* parent = nullptr);

    // What is on show: the rows at the instant shown, the time's colour and point size.
    QList<WorldClockRow> rows() const;
    bool uses24h() const;
    QColor timeColor(int row) const;
    int timePointSize() const { return uses24h() ? 18 : 16; }
    const QDateTime& now() const { return m_now; }
    const Poller& poller() const { return *m_poller; }

    // One tick: the clock's time, then a repaint.
    void tick();

    QSize sizeHint() const override;
    // One clock and the line counting the others; the rest show when there is room.
    QSize minimumSizeHint() const override;
    QList<QRectF> paintedRows() const override;
    QList<int> rowSteps() const override;

protected:
    void contextChanged() override;
    void defaultChanged(const QString& key) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WorldClocksWidget(const CyberTheme& theme, Defaults* defaults, Clock clock, QWidget* parent);

    struct Layout {
        qsizetype shown = 0;
        QList<QRectF> rows; // one per clock on show
        QRectF more;        // "+N more", empty when every clock shows
    };
    Layout layout(qsizetype clocks) const;
    double rowHeight() const;
    // The height `shown` of the `clocks` take, with the line counting the others when some are left out.
    int heightWithRows(int shown, int clocks) const;
    void schedule();
    // The last of two or more in the second accent, the others in the first.
    QColor timeColor(int row, int count) const;

    Clock m_clock;
    QDateTime m_now;
    Poller* m_poller;
};
