#pragma once
// The drawer widget of kind "ping": one tile per host of its list with the last round-trip time, "DOWN"
// when the last ping got no answer and "…" until the first result. Every host is pinged on its own
// rhythm, so a dead host never holds up the others. The entry "gateway" stands for the default gateway.
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <memory>
#include <optional>

class OutlineButton;
class Poller;
class QMenu;

class PingGridWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit PingGridWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();

    // The host list: trimmed "hosts" split at commas and spaces, repeats dropped; the default list when
    // blank. No safety filter here: the probe refuses unsafe hosts, which then show "DOWN".
    static QStringList hosts(const WidgetConfig& config);
    // Seconds from the start of one ping of a host to the start of its next; 3 s when missing.
    static double interval(const WidgetConfig& config);

    QStringList hosts() const { return hosts(context().widgetConfig); }
    double interval() const { return interval(context().widgetConfig); }
    // Per host: the last round-trip time in ms, or none for no reply; no entry until the first result.
    const QMap<QString, std::optional<double>>& results() const { return m_results; }
    void store(const QString& host, std::optional<double> ms);

    OutlineButton* intervalButton() const { return m_intervalButton; }
    QMenu* intervalMenu() const { return m_intervalMenu; }
    // The per-host loops running now.
    qsizetype runningLoops() const;
    QList<int> rowSteps() const override;

signals:
    void resultStored(const QString& host);

protected:
    void themeChanged() override;
    void contextChanged() override { schedule(); }

private:
    struct Run;
    void schedule();
    void pingHost(const std::shared_ptr<Run>& run, const QString& host, std::function<void()> done);
    void restyle();

    QMap<QString, std::optional<double>> m_results;
    QString m_identity;
    QList<Poller*> m_loops;
    std::shared_ptr<Run> m_run;

    OutlineButton* m_intervalButton;
    QMenu* m_intervalMenu;
    QWidget* m_grid;
};
