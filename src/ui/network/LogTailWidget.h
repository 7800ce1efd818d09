#pragma once
// The drawer widget of kind "logtail": a remote log file followed live with "tail -F" over ssh, its newest
// lines coloured by the severity words they hold. It prefers the host pinned in its slot and falls back
// to the host of the ssh session running in its tab.
#include "core/network/SSH.h"
#include "ui/drawer/CyberWidget.h"

#include <QMetaObject>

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
    // With another ssh and home folder (tests).
    LogTailWidget(const CyberTheme& theme, SSH::Client client, QWidget* parent = nullptr);
    ~LogTailWidget() override;

    // The colour of one line: alert for ERROR, FATAL, CRIT or PANIC, warning for WARN, else faded text.
    QColor color(const QString& line) const;
    // "tail -n 40 -F -- '<path>'" with the path as one single-quoted word.
    static QString command(const QString& path);

    // What is on show, for the tests.
    const QString& host() const { return m_host; }
    const QString& path() const { return m_path; }
    QString headerText() const;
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

    SSH::Client m_client;
    SSHStream* m_stream;
    Poller* m_poller;
    QMetaObject::Connection m_sessionWatch;
    QString m_host;
    QString m_path;

    QStackedLayout* m_pages;
    NeedsHost* m_needsHost = nullptr;
    QWidget* m_tailPage;
    QLabel* m_header;
    TailLines* m_tail;
};
