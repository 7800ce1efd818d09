#pragma once
// The drawer widget of kind "pulse": up to eight pinned hosts pinged all at once every cycle, one row per
// host (dot, host and state, a sparkline of the last 60 results, the latest and average time, the loss),
// a toast on the focused tab (and a beep if asked) when a host goes down or comes back, and the prompt's
// signal-bars file written after every cycle through the context's writer (none: no file).
#include "core/network/PulseModel.h"
#include "core/network/PulseOutages.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <memory>
#include <optional>

class OutlineButton;
class QMenu;

class PulseWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit PulseWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    ~PulseWidget() override;

    static QStringList hosts(const WidgetConfig& config);
    // 2 s when the key is missing; the ping schedule's reading (3 s when unreadable) otherwise.
    static double interval(const WidgetConfig& config);
    QStringList hosts() const { return hosts(context().widgetConfig); }
    double interval() const { return interval(context().widgetConfig); }

    const PulseModel& model() const { return m_model; }
    // The host's track as its row shows it: silent since the program's first miss of the host, whichever
    // panel of whichever window had it.
    PulseModel::Track track(const QString& host) const;
    // Shows `model` as if the cycles had built it (for pictures of a known state).
    void present(const PulseModel& model);
    // The state line ("UP", "UNREACHABLE · 130 s") of each row on show, as drawn at the panel's width; a
    // board too short for every row shows the hosts that are down first.
    QStringList shownStatusLines() const;
    QList<int> rowSteps() const override;
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    const Poller& poller() const { return m_poller; }
    // One cycle's results as the loop hands them over: recorded at the loop's interval, then the toasts,
    // the beep and the bars file as the settings ask. `sentAt` (clockSeconds()) is when its pings went
    // out; none: now.
    void recordCycle(const PulseModel::Results& results, std::optional<double> sentAt = std::nullopt);
    // The steady clock the cycles are timed by, in seconds: a host's down time counts on it.
    static double clockSeconds();
    // The cycles that recorded their results since the widget was made.
    int cycles() const { return m_cycles; }

    OutlineButton* pauseButton() const { return m_pause; }
    OutlineButton* intervalButton() const { return m_intervalButton; }
    OutlineButton* alertButton() const { return m_alertButton; }
    QMenu* intervalMenu() const { return m_intervalMenu; }
    QMenu* alertMenu() const { return m_alertMenu; }

signals:
    void cycled();

protected:
    void themeChanged() override;
    void contextChanged() override { schedule(); }

private:
    struct Run;
    void schedule();
    void cycle(const std::shared_ptr<Run>& run, Poller::Done done);
    void pingAll(const std::shared_ptr<Run>& run, Poller::Done done);
    void restyle();
    // This widget no longer holds the prompt's bars down (or up); the file keeps its digit.
    void releaseBars();
    // Tells the program's record of silent hosts which hosts this widget pings.
    void watchHosts(const QStringList& hosts);

    PulseModel m_model;
    bool m_paused = false;
    int m_cycles = 0;
    QString m_identity;
    PulseOutages* m_outages = nullptr; // the record this widget's hosts are listed in
    std::shared_ptr<Run> m_run;
    Poller m_poller;

    QWidget* m_board;
    OutlineButton* m_pause;
    OutlineButton* m_intervalButton;
    OutlineButton* m_alertButton;
    QMenu* m_intervalMenu;
    QMenu* m_alertMenu;
    QWidget* m_footer;
};
