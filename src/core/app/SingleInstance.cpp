#include "core/app/SingleInstance.h"

#include "core/base/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 1000;
// A claim takes at most a few connect time-outs; a copy stopped in the middle of one must not keep
// every later start waiting.
constexpr int lockWaitMs = 10000;

std::optional<uid_t> peerUid(qintptr fd)
{
    ucred cred{};
    socklen_t size = sizeof(cred);
    if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return std::nullopt;
    return cred.uid;
}

// A real folder (not a link) of this user.
bool ownFolder(const QByteArray& path, struct stat& st)
{
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Held while a copy looks for a running one and, finding none, starts listening: copies started at
// the same moment take turns, so the second sees the first's server instead of replacing it.
class ClaimLock {
public:
    explicit ClaimLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            qWarning("QuorTerm: cannot open %s; starting without the start-up lock", qUtf8Printable(path));
            return;
        }
        for (int waited = 0; ::flock(m_fd, LOCK_EX | LOCK_NB) != 0; waited += 5) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= lockWaitMs) {
                qWarning("QuorTerm: %s stays locked; starting without the start-up lock", qUtf8Printable(path));
                return;
            }
            QThread::msleep(5);
        }
    }
    ~ClaimLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent, uid_t owner)
    : QObject(parent), m_name(name), m_owner(owner)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::channelFolder(const QString& runtimeDir, const QString& tempDir)
{
    struct stat st {};
    if (QDir::isAbsolutePath(runtimeDir) && ownFolder(QFile::encodeName(runtimeDir), st) &&
        (st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return QDir::cleanPath(runtimeDir);
    const QString folder = QDir(tempDir).filePath(QStringLiteral("quorterm-%1").arg(::getuid()));
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    if (!ownFolder(path, st))
        return {};
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(path.constData(), 0700) != 0)
        return {};
    return folder;
}

QString SingleInstance::defaultName()
{
    const QString folder = channelFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(
        QStringLiteral("quorterm-%1-%2").arg(::getuid()).arg(AppIdentity::supportFolderName()));
}

bool SingleInstance::claim(const QByteArray& request)
{
    if (m_name.isEmpty()) {
        qWarning("QuorTerm: no private folder for the single-instance channel; this copy runs on its own");
        return true;
    }
    const ClaimLock lock(lockPath());
    {
        QLocalSocket other;
        other.connectToServer(m_name);
        if (other.waitForConnected(connectTimeoutMs)) {
            if (peerUid(other.socketDescriptor()) == m_owner) {
                other.write(request);
                other.waitForBytesWritten(connectTimeoutMs);
                other.disconnectFromServer();
                if (other.state() != QLocalSocket::UnconnectedState)
                    other.waitForDisconnected(connectTimeoutMs);
                qInfo("QuorTerm: already running (%s); handed the request to that copy", qUtf8Printable(m_name));
                return false;
            }
            qWarning("QuorTerm: %s is held by another user; taking it over", qUtf8Printable(m_name));
            other.abort();
        }
    }
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    }
    QLocalServer::removeServer(m_name); // nobody answered: what is there is left over
    if (!m_server->listen(m_name))
        qWarning("QuorTerm: cannot listen for later starts (%s)", qUtf8Printable(m_server->errorString()));
    return true;
}

QString SingleInstance::lockPath() const
{
    const QString path = QDir::isAbsolutePath(m_name) ? m_name : QDir(QDir::tempPath()).filePath(m_name);
    return path + QStringLiteral(".lock");
}

bool SingleInstance::listening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUid(socket->socketDescriptor()) != m_owner) {
            socket->abort(); // only this user's later starts may ask
            socket->deleteLater();
            continue;
        }
        // A later start writes its line and hangs up at once: what it wrote is read even when the hang-up
        // is seen first, or its request would be lost.
        const auto readRequests = [this, socket] {
            // Only the two requests are understood; anything else is dropped with the connection.
            while (socket->isOpen() && socket->canReadLine()) {
                const QByteArray line = socket->readLine(CommandLine::maxRequestBytes + 1);
                if (line == showRequest)
                    emit showRequested();
                else if (const std::optional<CommandLine::Launch> launch = CommandLine::decodeRequest(line))
                    emit openRequested(*launch);
                else
                    socket->abort();
            }
            if (socket->isOpen() && socket->bytesAvailable() > CommandLine::maxRequestBytes)
                socket->abort();
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequests);
        connect(socket, &QLocalSocket::disconnected, this, readRequests);
    }
}
