/*
 * Runs one log at a time, from picking the folder and file name to closing the file. start() ends
 * any earlier log, makes the folder, writes the header if the file is new, opens it for appending
 * and hands the descriptor to m_writer, whose thread does the later writing. feed() passes chunks
 * on only while m_capturing is set, so the flag rises after the writer has the file and falls
 * before the close is queued. A write failure returns from the writer thread as a queued call, and
 * m_generation tells whether it still concerns the running log.
 */
#include "core/term/SessionLog.h"

#include "core/base/AppIdentity.h"
#include "core/shell/DisplayHostName.h"
#include "core/shell/LinkOpener.h"
#include "core/shell/SessionContext.h"
#include "core/term/LoginName.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double startToastSeconds = 3;
constexpr double stopToastSeconds = 2;
constexpr double failureToastSeconds = 5;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Creates the folder and any missing parents with mode 0700; folders that exist keep their mode.
// None on success, else why not.
std::optional<QString> makeFolder(const QString& path)
{
    // Expects an absolute path, since the walk below starts at the root. Cleaning first resolves
    // "..", so "/a/../b" creates only "/b". For "/home/u/logs" the loop tries "/home", "/home/u"
    // and "/home/u/logs" in turn, and EEXIST counts as success.
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    QString walked;
    for (const QString& part : parts) {
        walked += u'/' + part;
        const QByteArray native = QFile::encodeName(walked);
        if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST)
            continue;
        return QStringLiteral("Cannot create the folder %1 (%2)").arg(walked, systemError(errno));
    }
    // EEXIST is also what mkdir gives for a plain file, so the final path is checked for being a
    // folder. stat follows links, so a link to a folder passes.
    struct stat info {};
    if (::stat(QFile::encodeName(clean).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(clean);
    return std::nullopt;
}

// A new file with mode 0600 holding `header`. None on success; a half-written file is removed so the
// next start writes its header again.
std::optional<QString> createWithHeader(const QString& path, const QString& header)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the call fail when the name already exists, so an existing log is never
    // truncated or given a second header here.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QStringLiteral("Cannot create %1 (%2)").arg(path, systemError(errno));
    ::fchmod(fd, 0600); // the umask may only have narrowed it, but make it exact
    const QByteArray bytes = header.toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so each round continues from `done`.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Taken before close and unlink, which may overwrite errno.
            const QString reason = systemError(errno);
            ::close(fd);
            ::unlink(native.constData());
            return QStringLiteral("Cannot write %1 (%2)").arg(path, reason);
        }
        done += n;
    }
    ::close(fd);
    return std::nullopt;
}

// lstat looks at the name itself, so a link counts as an item even when its target is gone.
// start() then writes no header and leaves the result to its own open.
bool itemExists(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// With no tab to show it on, a toast is dropped.
void toast(SessionContext* target, const QString& text, double seconds)
{
    if (target)
        target->showToast(text, seconds);
}

} // namespace

SessionLog::SessionLog(Defaults& defaults, LinkOpener& opener, SourceProvider focused, Environment environment,
                       QObject* parent)
    : QObject(parent), m_defaults(defaults), m_opener(opener), m_environment(std::move(environment)),
      m_focused(std::move(focused)), m_writer([this](quint64 generation, const QString& reason) {
          // The handler runs on the writer thread. The queued call moves the work to this object's
          // thread, where the members may be touched without a lock.
          QMetaObject::invokeMethod(
              this, [this, generation, reason] { writeFailed(generation, reason); }, Qt::QueuedConnection);
      })
{
    // Absent functions are filled in once here, so start() and the toasts can call them without
    // checking.
    if (!m_environment.loginName)
        m_environment.loginName = [] { return LoginName::current(); };
    if (!m_environment.localHost)
        m_environment.localHost = [] { return DisplayHostName::cached(); };
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTime(); };
    if (!m_focused)
        m_focused = [] { return Source{}; };

    // Gives folderPath() a value before the first log. An unusable setting shows as the default
    // folder here, while start() reports it as an error.
    m_folderPath = resolveFolder().value_or(defaultFolder());
    m_sizeTimer.setInterval(int(sizeRefreshSeconds * 1000));
    connect(&m_sizeTimer, &QTimer::timeout, this, &SessionLog::refreshSize);
    // Without this the line being written when the program quits would be lost.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // stop() only queues the close, so the wait after it is what gets the pending line to
            // disk, for at most quitFlushTimeoutMs.
            stop();
            m_writer.waitIdle(quitFlushTimeoutMs);
        });
}

SessionLog::~SessionLog()
{
    // Unlike stop(), this emits no signal and shows no toast. With no log open, the queued close
    // does nothing.
    m_capturing.setValue(false);
    m_writer.close(); // the writer's destructor finishes it
}

void SessionLog::toggle()
{
    if (m_enabled)
        stop();
    else
        start();
}

void SessionLog::start()
{
    stop();
    const Source source = m_focused();
    // Set before anything can fail; fail() clears it again.
    m_sourceID = source.id;

    const QString user = m_environment.loginName();
    QString host;
    if (source.model && source.model->sshHost() && !source.model->sshHost()->isEmpty())
        host = *source.model->sshHost(); // a tab running ssh logs under the remote host
    else
        host = m_environment.localHost();
    const QDateTime now = m_environment.now();

    QString error;
    const std::optional<QString> folder = resolveFolder(&error);
    if (!folder)
        return fail(source, error);
    if (const auto problem = makeFolder(*folder))
        return fail(source, *problem);
    // Only the default folder is tightened; a folder the user chose keeps the mode it has.
    if (!usesCustomFolder())
        ::chmod(QFile::encodeName(*folder).constData(), 0700); // an old default folder may be wider

    // The name is exact to the second. Two starts within one second for the same user and host
    // share a file, and the second one appends without another header.
    const QString name = makeFilename(user, host, now);
    const QString path = QDir(*folder).filePath(name);
    if (!itemExists(path)) {
        if (const auto problem = createWithHeader(path, header(user, host, now)))
            return fail(source, *problem);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return fail(source, QStringLiteral("Cannot open %1 (%2)").arg(path, systemError(errno)));
    // For a new file this is the header's length, so the size shown starts there and not at zero.
    const off_t end = ::lseek(fd, 0, SEEK_END);

    // Raised before the writer gets the file, so a failure still on its way from the previous log
    // no longer matches.
    ++m_generation;
    m_writer.open(fd, m_generation, m_sourceID, end > 0 ? qint64(end) : 0);
    m_fileName = name;
    // Keeps the folder this file is really in, which currentPath() relies on while the log runs.
    m_folderPath = *folder;
    m_enabled = true;
    m_sizeBytes = end > 0 ? qint64(end) : 0;
    m_capturing.setValue(true); // after the writer has the file, so no chunk can come before it
    m_sizeTimer.start();
    emit changed();
    toast(source.model, QStringLiteral("Logging \u2192 ") + name + QStringLiteral(" (this tab)"), startToastSeconds);
}

// Ends a start() that could not finish. stop() has already cleared the name, size and timer, so
// only what start() set since needs resetting.
void SessionLog::fail(const Source& source, const QString& reason)
{
    m_enabled = false;
    m_sourceID.reset();
    qInfo("QuorTerm SessionLog: start failed \u2014 %s", qUtf8Printable(reason));
    toast(source.model,
          QStringLiteral("Logging failed: ") + reason +
              QStringLiteral(" \u2014 Settings \u25B8 Logging to pick a folder"),
          failureToastSeconds);
    emit changed();
}

void SessionLog::stop()
{
    finish(true);
}

// Shared by stop() and writeFailed(). With no log running it resets the fields silently, which
// lets start() call stop() every time without a stray toast or signal.
void SessionLog::finish(bool announce)
{
    m_capturing.setValue(false); // first, so the taps stop handing out chunks
    // Remembered before the reset below. After a write failure the writer has closed the file
    // itself, and the extra close finds nothing to do.
    const bool wasEnabled = m_enabled;
    if (wasEnabled)
        m_writer.close();
    m_sizeTimer.stop();
    m_sizeBytes = 0;
    m_sourceID.reset();
    m_enabled = false;
    m_fileName.clear();
    if (!wasEnabled)
        return;
    emit changed();
    if (announce)
        toast(m_focused().model, QStringLiteral("Logging stopped"), stopToastSeconds);
}

void SessionLog::writeFailed(quint64 generation, const QString& reason)
{
    if (!m_enabled || generation != m_generation)
        return; // an older log's failure, already over
    // Copied because finish() clears m_fileName and the warning still needs it.
    const QString file = m_fileName;
    // No "Logging stopped" toast here, as the failure toast below takes its place.
    finish(false);
    qWarning("QuorTerm SessionLog: write to %s failed \u2014 %s; logging stopped", qUtf8Printable(file),
             qUtf8Printable(reason));
    toast(m_focused().model, QStringLiteral("\u2717 Logging stopped \u2014 write failed: ") + reason,
          failureToastSeconds);
}

void SessionLog::feed(QByteArray bytes, std::optional<QUuid> from)
{
    // Checked again although the taps read the flag, since it may have dropped after they did. A
    // chunk that still slips through is queued behind the close and finds no file. Tabs are told
    // apart later, in the writer.
    if (bytes.isEmpty() || !m_capturing.value())
        return;
    m_writer.feed(std::move(bytes), from);
}

void SessionLog::refreshSize()
{
    const SessionLogWriter::Progress progress = m_writer.progress();
    // Until the writer has handled the open job its progress belongs to the previous log, and the
    // generation check keeps that count from being shown. An unchanged size emits nothing.
    if (!m_enabled || progress.generation != m_generation || progress.written == m_sizeBytes)
        return;
    m_sizeBytes = progress.written;
    emit changed();
}

// ---------------------------------------------------------------------------------------------
// Folders

QString SessionLog::defaultFolder()
{
    return AppIdentity::defaultLogFolder();
}

// Goes by the presence of the key alone, so a stored value that is unusable still counts as custom
// and makes resolveFolder() fail instead of falling back to the default.
bool SessionLog::usesCustomFolder() const
{
    return m_defaults.contains(folderKey);
}

std::optional<QString> SessionLog::resolveFolder(QString* error) const
{
    if (!usesCustomFolder())
        return defaultFolder();
    const QVariant stored = m_defaults.object(folderKey);
    // A value of another type is not converted; it becomes an empty path and is refused below.
    const QString path = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        if (error)
            *error = QStringLiteral("The chosen log folder is not a usable folder path");
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

QString SessionLog::currentPath() const
{
    if (!m_enabled)
        return {};
    // The running log's folder, even if the setting has changed under it since.
    return QDir(m_folderPath).filePath(m_fileName);
}

void SessionLog::useFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return;
    m_defaults.set(folderKey, QDir::cleanPath(path));
    folderChanged();
}

void SessionLog::folderChanged()
{
    // The comparison decides only about the signal. A running log is restarted even when the
    // folder comes out the same, so choosing the current folder again also begins a new log.
    const QString folder = resolveFolder().value_or(defaultFolder());
    if (folder != m_folderPath) {
        m_folderPath = folder;
        emit changed();
    }
    if (m_enabled) {
        stop();
        start();
    }
}

void SessionLog::openFolder()
{
    const QString folder = resolveFolder().value_or(defaultFolder());
    makeFolder(folder); // a failure shows up as the file manager's own complaint
    m_opener.open(QUrl::fromLocalFile(folder));
}
