#pragma once
// The drawer widget of kind "logtail": a remote log file followed live with "tail -F" over ssh, its newest
// lines coloured by the severity words they hold. It prefers the host pinned in its slot and falls back
// to the host of the ssh session running in its tab.
#include "core/network/SSH.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

class ElidedLine;
class NeedsHost;
class Poller;
class QLabel;
class QStackedLayout;
class SSHStream;
class TailLines;

class LogTailWidget : public CyberWidget {
    Q_OBJECT
public:
    static constexpr double rowHeight = 14;
    static inline const QString defaultPath = QStringLiteral("/var/log/syslog");

    explicit LogTailWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    // With another ssh and home folder (tests).
    LogTailWidget(const CyberTheme& theme, SSH::Client client, QWidget* parent = nullptr);
    ~LogTailWidget() override;

    // The colour of one line: alert for ERROR, FATAL, CRIT or PANIC, warning for WARN, else faded text.
    QColor color(const QString& line) const;
    // "tail -n 40 -F -- '<path>'" with the path as one single-quoted word.
    static QString command(const QString& path);
    // tail's own line for a file it cannot find (it waits for the file to appear).
    static bool isMissingFileLine(const QString& line);

    // After the remote side ends, the tail starts again after these seconds: 3, 6, 12 … then 60.
    int retries() const { return m_retries; }
    bool retryPending() const { return m_retry.isActive(); }
    double retryWait() const { return m_retryWait; }

    // What is on show, for the tests.
    const QString& host() const { return m_host; }
    const QString& path() const { return m_path; }
    // How the tab's ssh reaches the session's host; empty for a pinned host.
    const SSH::Options& options() const { return m_options; }
    // "host:path — status", as the two header lines show it.
    QString headerText() const;
    // The status line alone.
    QString statusText() const;
    const ElidedLine* where() const { return m_where; }
    const QLabel* statusLine() const { return m_status; }
    // The lines on show: the stream's, without tail's complaint about a missing file.
    QStringList shownLines() const;
    bool showsNeedsHost() const;
    const NeedsHost* needsHost() const { return m_needsHost; }
    const SSHStream& stream() const { return *m_stream; }
    TailLines* tail() const { return m_tail; }
    const Poller& poller() const { return *m_poller; }

protected:
    void themeChanged() override;
    void contextChanged() override { sync(); }
    void sessionChanged() override;

private:
    void sync();
    void refresh();
    void streamStatusChanged();
    void restart();

    SSH::Client m_client;
    SSHStream* m_stream;
    Poller* m_poller;
    QMetaObject::Connection m_sessionWatch;
    QString m_host;
    QString m_path;
    SSH::Options m_options;
    QTimer m_retry;
    QElapsedTimer m_runClock;
    int m_retries = 0;
    double m_retryWait = 0;

    QStackedLayout* m_pages;
    NeedsHost* m_needsHost = nullptr;
    QWidget* m_tailPage;
    ElidedLine* m_where;
    QLabel* m_status;
    TailLines* m_tail;
};
