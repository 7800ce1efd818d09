// The kernel's socket table read over netlink, and the processes holding sockets, on real sockets of this
// test on 127.0.0.1.
#include "platform/TcpSockets.h"

#include <QFile>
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
