#pragma once
// SIGTERM and SIGHUP (a log-out, `kill`, a service manager) end the program the way Quit does: the
// event loop ends and every window, shell and tool is taken down on the way out, with no question
// asked. The signal handler only writes to a pipe; the work happens on the GUI thread. A second
// signal while the first is still being handled ends the program at once.
#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void received(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
};
