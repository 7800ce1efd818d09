#include "core/shell/SessionContext.h"

#include "core/base/OutsideText.h"
#include "core/base/Run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <climits>
#include <cmath>

SessionContext::SessionContext(QObject* parent) : QObject(parent), m_cwd(QDir::homePath()) {}

void SessionContext::notify(void (SessionContext::*signal)())
{
    (this->*signal)();
    emit changed();
}

void SessionContext::setCwd(const QString& cwd)
{
    if (cwd == m_cwd)
        return;
    m_cwd = cwd;
    notify(&SessionContext::cwdChanged);
}

void SessionContext::setShellExitCode(std::optional<qint32> code)
{
    if (code == m_shellExitCode)
        return;
    m_shellExitCode = code;
    notify(&SessionContext::shellExitCodeChanged);
}

void SessionContext::setProgramName(const QString& name)
{
    if (name == m_programName)
        return;
    m_programName = name;
    notify(&SessionContext::programNameChanged);
}

void SessionContext::setSshHost(const std::optional<QString>& host, const SSH::Options& options)
{
    const SSH::Options kept = host ? options : SSH::Options{};
    if (host == m_sshHost && kept == m_sshOptions)
        return;
    m_sshHost = host;
    m_sshOptions = kept;
    notify(&SessionContext::sshHostChanged);
}

void SessionContext::setCurrentCommand(const QString& command)
{
    if (command == m_currentCommand)
        return;
    m_currentCommand = command;
    notify(&SessionContext::currentCommandChanged);
}

void SessionContext::showToast(const QString& text, double seconds)
{
    if (m_toast != text) {
        m_toast = text;
        notify(&SessionContext::toastChanged);
    }
    // NaN and negative durations clear at the next turn of the loop; absurdly long ones are held to the
    // longest a timer can wait.
    const double ms = seconds > 0 ? std::min(seconds * 1000.0, double(INT_MAX)) : 0.0;
    // With `this` as the timer's context the timer dies with the context, so a late timer does nothing.
    QTimer::singleShot(static_cast<int>(std::ceil(ms)), this, [this, text, dismissals = m_toastDismissals] {
        if (m_toast != text)
            return; // a newer, different toast owns the overlay now
        if (dismissals != m_toastDismissals)
            return; // dismissed since, and the same text shown again keeps its own time
        m_toast.reset();
        notify(&SessionContext::toastChanged);
    });
}

void SessionContext::clearToast()
{
    if (!m_toast)
        return;
    ++m_toastDismissals;
    m_toast.reset();
    notify(&SessionContext::toastChanged);
}

QString SessionContext::displayCwd() const
{
    return OutsideText::clean(abbreviateHome(m_cwd));
}

QString SessionContext::abbreviateHome(const QString& path)
{
    QString home = QDir::homePath();
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    // Only a whole folder name is home: "/home/bobby" is not "~by" for the user bob.
    if (home != QLatin1String("/") && path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

std::optional<QString> SessionContext::processCwd(qint32 pid)
{
    if (pid < 1)
        return std::nullopt;
    const QString link = QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
    if (link.isEmpty() || !link.startsWith(u'/'))
        return std::nullopt;
    // The kernel marks a removed folder with this suffix; it names no place the user can go.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (link.endsWith(deleted) && !QFileInfo(link).isDir())
        return std::nullopt;
    return link;
}

void SessionContext::refreshCwd(std::function<void()> done)
{
    const qint32 pid = m_shellPID; // read here, on the main thread, so the pane's writes cannot race it
    if (pid < 1) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            if (done)
                done();
        });
        return;
    }
    Run::offMain<std::optional<QString>>(
        this, [pid] { return processCwd(pid); },
        [this, pid, done = std::move(done)](std::optional<QString> dir) {
            if (dir && m_shellPID == pid)
                setCwd(*dir);
            if (done)
                done();
        });
}
