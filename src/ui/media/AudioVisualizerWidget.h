#pragma once
// The drawer widget of kind "audio": 28 gradient bars from a level source of its own, the microphone
// after Start Mic or the demo animation after Demo. It never touches the shared source or the system
// tap, starts nothing by itself, and stops its source when the slot may no longer run or the panel
// goes out of sight; becoming active again starts nothing.
#include "core/media/AudioViz.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QList>
#include <QRectF>
#include <memory>

class OutlineButton;
class ScreenLockMonitor;
class QLabel;

class AudioVisualizerWidget : public CyberWidget {
    Q_OBJECT
public:
    // A source of its own on the platform's microphone. It never runs the system tap, the one thing the
    // screen lock pauses, so its lock monitor follows no signals.
    explicit AudioVisualizerWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    AudioVisualizerWidget(const CyberTheme& theme, std::unique_ptr<AudioViz> viz, QWidget* parent = nullptr);
    ~AudioVisualizerWidget() override;

    AudioViz& viz() { return *m_viz; }
    // The header's buttons on show, in order.
    QList<OutlineButton*> buttons() const;
    QString modeText() const;
    // Empty when the line is hidden.
    QString statusText() const;
    bool demoRunning() const { return m_demo.isRunning(); }

    // The bars of `bands` in a canvas of `size`: standing on the bottom edge, never shorter than 2.
    static QList<QRectF> barRects(const AudioViz::Levels& bands, QSizeF size);

protected:
    void themeChanged() override;
    void contextChanged() override;
    void hideEvent(QHideEvent* event) override;

private:
    class Bars;

    AudioVisualizerWidget(const CyberTheme& theme, std::unique_ptr<ScreenLockMonitor> lock, QWidget* parent);

    void refresh();
    void schedule();

    std::unique_ptr<ScreenLockMonitor> m_ownLock; // outlives the source on it
    std::unique_ptr<AudioViz> m_viz;
    OutlineButton* m_stop;
    OutlineButton* m_startMic;
    OutlineButton* m_demoButton;
    QLabel* m_mode;
    QLabel* m_status;
    Bars* m_bars;
    Poller m_demo;
};
