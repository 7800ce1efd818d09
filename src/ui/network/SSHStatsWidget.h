#pragma once
// The drawer widget of kind "sshstats": a remote Linux host's CPU and memory use as two small graphs, its
// load averages and root disk use, polled over ssh every 3 seconds while the slot may run and backing off
// to a minute after failures. It watches the host of the ssh session running in its tab, and only when
// the tab runs none the host pinned in its slot.
#include "core/network/SSH.h"
#include "core/network/SSHStatsModel.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QList>
#include <QMetaObject>

class Defaults;
class NeedsHost;
class Poller;
class ElidedLine;
class QLabel;
class QStackedLayout;
class StatGraph;

class SSHStatsWidget : public CyberWidget {
    Q_OBJECT
public:
    static inline const QString cmd = SSHStatsModel::command;
    static inline const QString shareLoginKey = QStringLiteral("sshShareLogin");
    static constexpr double timeout = 15; // seconds per ssh run
    static constexpr int maxPoints = 60;

    explicit SSHStatsWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    // With another ssh, home folder and settings store (tests).
    SSHStatsWidget(const CyberTheme& theme, SSH::Client client, Defaults& defaults, QWidget* parent = nullptr);

    // Takes one poll's output as the widget's own poll would.
    void present(const QString& output, bool ok);

    // What is on show, for the tests.
    SSHStatsModel::Host watched() const { return m_host; }
    // How the tab's ssh reaches the session's host (port, identity, jump hosts); empty for a pinned one.
    const SSH::Options& options() const { return m_options; }
    // A pinned host that failed the safety check, shown as such rather than as no host at all.
    const QString& invalidHost() const { return m_invalidHost; }
    const SSHStatsModel::Status& status() const { return m_status; }
    const QList<double>& cpu() const { return m_cpu; }
    const QList<double>& mem() const { return m_mem; }
    const QString& memText() const { return m_memText; }
    const QString& load() const { return m_load; }
    const QString& disk() const { return m_disk; }
    int failures() const { return m_failures; }
    double wait() const { return m_wait; }
    bool showsNoHost() const;
    QStringList noHostLines() const;
    QString headerText() const;
    // The status line as shown; empty when hidden.
    QString statusText() const;
    const Poller& poller() const { return *m_poller; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void themeChanged() override { rebuildNoHost(), refresh(); }
    void contextChanged() override { sync(); }
    void sessionChanged() override;

private:
    SSHStatsWidget(const CyberTheme& theme, SSH::Client client, Defaults* defaults, QWidget* parent);

    void sync();
    QString pollKey() const;
    void reset();
    void poll(std::function<void()> done);
    void rebuildNoHost();
    void refresh();
    void showStatus();

    SSH::Client m_client;
    Poller* m_poller;
    QMetaObject::Connection m_sessionWatch;

    SSHStatsModel::Host m_host;
    QString m_invalidHost;
    SSH::Options m_options;
    QString m_identity;
    quint64 m_series = 0;
    QList<double> m_cpu;
    QList<double> m_mem;
    QString m_memText;
    QString m_load;
    QString m_disk;
    SSHStatsModel::Status m_status;
    std::optional<SSHStatsModel::Cpu> m_prevCPU;
    int m_failures = 0;
    double m_wait = SSHStatsModel::interval(0);

    QStackedLayout* m_pages;
    QWidget* m_noHostPage;
    QWidget* m_hostPage;
    QList<QLabel*> m_noHostLines;
    ElidedLine* m_header;
    QLabel* m_source;
    QLabel* m_loadLabel;
    QLabel* m_statusLine;
    QString m_statusText;
    StatGraph* m_cpuGraph;
    StatGraph* m_memGraph;
    QLabel* m_diskLabel;
};
