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

bool SingleInstance::claim()
{
    {
        QLocalSocket other;
        other.connectToServer(m_name);
        if (other.waitForConnected(connectTimeoutMs)) {
            other.write(showRequest);
            other.waitForBytesWritten(connectTimeoutMs);
            other.disconnectFromServer();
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
            // Only the one request is understood; anything else is dropped with the connection.
            while (socket->canReadLine()) {
                if (socket->readLine(64) == showRequest)
                    emit showRequested();
                else
                    socket->abort();
            }
            if (socket->bytesAvailable() > 64)
                socket->abort();
        });
    }
}
