#include "core/app/SingleInstance.h"

#include "core/shell/AppIdentity.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
constexpr int connectTimeoutMs = 1000;
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    return QStringLiteral("quorterm-%1-%2").arg(::getuid()).arg(AppIdentity::supportFolderName());
}

bool SingleInstance::claim(const QByteArray& request)
{
    {
        QLocalSocket other;
        other.connectToServer(m_name);
        if (other.waitForConnected(connectTimeoutMs)) {
            other.write(request);
            other.waitForBytesWritten(connectTimeoutMs);
            other.disconnectFromServer();
            if (other.state() != QLocalSocket::UnconnectedState)
                other.waitForDisconnected(connectTimeoutMs);
            return false;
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

bool SingleInstance::listening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the two requests are understood; anything else is dropped with the connection.
            while (socket->state() == QLocalSocket::ConnectedState && socket->canReadLine()) {
                const QByteArray line = socket->readLine(CommandLine::maxRequestBytes + 1);
                if (line == showRequest)
                    emit showRequested();
                else if (const std::optional<CommandLine::Launch> launch = CommandLine::decodeRequest(line))
                    emit openRequested(*launch);
                else
                    socket->abort();
            }
            if (socket->bytesAvailable() > CommandLine::maxRequestBytes)
                socket->abort();
        });
    }
}
