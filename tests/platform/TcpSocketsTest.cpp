// The kernel's socket table read over netlink, and the processes holding sockets, on real sockets of this
// test on 127.0.0.1.
#include "platform/TcpSockets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor closed at the end of the test.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::uint64_t inodeOf(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

std::uint16_t portOf(int fd)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0 ? ntohs(a.sin_port) : 0;
}

QString myName()
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

// A listening socket on 127.0.0.1, a client connected to it and the server's end of that connection, with
// `sent` bytes from the client read by the server.
struct LocalPair {
    Fd listener;
    Fd client;
    Fd server;

    bool open(std::size_t sent)
    {
        listener.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener.fd < 0 || bind(listener.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener.fd, 1) != 0)
            return false;
        a.sin_port = htons(portOf(listener.fd));
        client.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client.fd < 0 || connect(client.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return false;
        server.fd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (server.fd < 0)
            return false;
        const std::string bytes(sent, 'x');
        if (write(client.fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            return false;
        std::string got(sent, '\0');
        std::size_t have = 0;
        while (have < sent) {
            const ssize_t n = ::read(server.fd, got.data() + have, sent - have);
            if (n <= 0)
                return false;
            have += std::size_t(n);
        }
        return true;
    }
};

const TcpSockets::Socket* find(const std::vector<TcpSockets::Socket>& table, std::uint64_t inode)
{
    for (const TcpSockets::Socket& s : table)
        if (s.inode == inode)
            return &s;
    return nullptr;
}

} // namespace

TEST(TcpSockets, ReadsThisProcessesListeningAndConnectedSockets)
{
    LocalPair pair;
    ASSERT_TRUE(pair.open(1000));
    const std::uint16_t port = portOf(pair.listener.fd);
    const std::uint16_t clientPort = portOf(pair.client.fd);

    const std::optional<std::vector<TcpSockets::Socket>> table = TcpSockets::read(TcpSockets::all);
    ASSERT_TRUE(table.has_value());
    const TcpSockets::Socket* listening = find(*table, inodeOf(pair.listener.fd));
    const TcpSockets::Socket* client = find(*table, inodeOf(pair.client.fd));
    const TcpSockets::Socket* server = find(*table, inodeOf(pair.server.fd));
    ASSERT_NE(listening, nullptr);
    ASSERT_NE(client, nullptr);
    ASSERT_NE(server, nullptr);

    EXPECT_EQ(listening->state, TcpSockets::listen);
    EXPECT_EQ(listening->localHost, "127.0.0.1");
    EXPECT_EQ(listening->localPort, port);
    EXPECT_EQ(listening->remotePort, 0);

    EXPECT_EQ(client->state, TcpSockets::established);
    EXPECT_EQ(client->localPort, clientPort);
    EXPECT_EQ(client->remoteHost, "127.0.0.1");
    EXPECT_EQ(client->remotePort, port);
    EXPECT_EQ(client->uid, getuid());
    EXPECT_EQ(client->bytesSent, 1000u);
    EXPECT_EQ(client->bytesReceived, 0u);

    EXPECT_EQ(server->state, TcpSockets::established);
    EXPECT_EQ(server->localPort, port);
    EXPECT_EQ(server->remotePort, clientPort);
    EXPECT_EQ(server->bytesReceived, 1000u);

    // The list of connections asks for these states only: the listening socket is not among them.
    const std::optional<std::vector<TcpSockets::Socket>> connected = TcpSockets::read();
    ASSERT_TRUE(connected.has_value());
    EXPECT_EQ(find(*connected, inodeOf(pair.listener.fd)), nullptr);
    EXPECT_NE(find(*connected, inodeOf(pair.client.fd)), nullptr);
}

TEST(TcpSockets, FindsTheProcessHoldingEachSocket)
{
    LocalPair pair;
    ASSERT_TRUE(pair.open(10));
    const std::uint64_t listening = inodeOf(pair.listener.fd);
    const std::uint64_t client = inodeOf(pair.client.fd);
    const std::uint64_t nobodys = 0xFFFFFFFFFFull; // no socket has this inode

    const QHash<std::uint64_t, TcpSockets::Owner> owners = TcpSockets::owners({listening, client, nobodys});
    ASSERT_EQ(owners.size(), 2);
    for (const std::uint64_t inode : {listening, client}) {
        ASSERT_TRUE(owners.contains(inode));
        EXPECT_EQ(owners[inode].pid, getpid());
        EXPECT_EQ(owners[inode].name, myName());
    }

    EXPECT_TRUE(TcpSockets::owners({}).isEmpty());
    EXPECT_TRUE(TcpSockets::owners({client}, QStringLiteral("/nonexistent")).isEmpty());
}

namespace {

// A proc tree of made-up processes: PID/comm and PID/fd/N links, as the kernel shows them.
struct FakeProc {
    QTemporaryDir dir;

    QString root() const { return dir.path(); }
    void process(int pid, const QString& name)
    {
        QDir(root()).mkpath(QStringLiteral("%1/fd").arg(pid));
        QFile comm(QStringLiteral("%1/%2/comm").arg(root()).arg(pid));
        ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
        comm.write(name.toUtf8() + '\n');
    }
    void link(int pid, int fd, const QString& target)
    {
        const QByteArray path = QStringLiteral("%1/%2/fd/%3").arg(root()).arg(pid).arg(fd).toLocal8Bit();
        ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), path.constData()), 0);
    }
    void unlink(int pid, int fd) { QFile::remove(QStringLiteral("%1/%2/fd/%3").arg(root()).arg(pid).arg(fd)); }
};

} // namespace

TEST(TcpSockets, AKnownOwnerIsCheckedNotSearchedForAgain)
{
    FakeProc proc;
    ASSERT_TRUE(proc.dir.isValid());
    proc.process(10, QStringLiteral("alpha"));
    proc.link(10, 0, QStringLiteral("/dev/null"));
    proc.link(10, 3, QStringLiteral("socket:[500]"));
    proc.process(20, QStringLiteral("beta"));
    proc.link(20, 4, QStringLiteral("socket:[600]"));
    QDir(proc.root()).mkpath(QStringLiteral("self"));

    TcpSockets::OwnerCache cache(proc.root());
    const QSet<std::uint64_t> table{500, 600, 700};
    QHash<std::uint64_t, TcpSockets::Owner> got = cache.owners({600}, table);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[600].pid, 20);
    EXPECT_EQ(got[600].name, QStringLiteral("beta"));
    const qint64 searched = cache.linksRead();
    EXPECT_GE(searched, 1);

    // Known: one read of the descriptor it was found by, however many processes there are.
    got = cache.owners({600}, table);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[600].pid, 20);
    EXPECT_EQ(cache.linksRead(), searched + 1);

    // Nobody holds 700: searched for once, then left alone while it stays in the table.
    EXPECT_TRUE(cache.owners({700}, table).isEmpty());
    const qint64 afterMiss = cache.linksRead();
    EXPECT_GT(afterMiss, searched + 1);
    EXPECT_TRUE(cache.owners({700}, table).isEmpty());
    EXPECT_EQ(cache.linksRead(), afterMiss);

    // The process closed it and another holds it now: the check fails and the search finds the new one.
    proc.unlink(20, 4);
    proc.link(10, 5, QStringLiteral("socket:[600]"));
    got = cache.owners({600}, table);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[600].pid, 10);
    EXPECT_EQ(got[600].name, QStringLiteral("alpha"));

    // A socket that left the table is forgotten: when its inode comes back it is searched for again.
    proc.link(20, 7, QStringLiteral("socket:[700]"));
    EXPECT_TRUE(cache.owners({}, {500, 600}).isEmpty());
    got = cache.owners({700}, table);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[700].pid, 20);
}

TEST(TcpSockets, TheCacheFindsThisProcessesSockets)
{
    LocalPair pair;
    ASSERT_TRUE(pair.open(10));
    const std::uint64_t client = inodeOf(pair.client.fd);
    TcpSockets::OwnerCache cache;
    for (int round = 0; round < 2; ++round) {
        const QHash<std::uint64_t, TcpSockets::Owner> got = cache.owners({client}, {client});
        ASSERT_TRUE(got.contains(client));
        EXPECT_EQ(got[client].pid, getpid());
        EXPECT_EQ(got[client].name, myName());
    }
}
