#pragma once
// The kernel's TCP socket table, read in-process over a sock_diag netlink socket (inet_diag, IPv4 and
// IPv6) instead of starting a tool, and the processes that hold given sockets (from /proc/PID/fd). Both
// block briefly; call them off the main thread.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace TcpSockets {

// The kernel's TCP states (include/net/tcp_states.h), as inet_diag reports them.
enum State : std::uint8_t {
    established = 1,
    synSent,
    synReceived,
    finWait1,
    finWait2,
    timeWait,
    closed,
    closeWait,
    lastAck,
    listen,
    closing,
    newSynReceived,
};

constexpr std::uint32_t bit(State s)
{
    return 1u << s;
}

// Every state but listening and closed: the sockets that have (or had) a peer.
inline constexpr std::uint32_t connected = ~(bit(listen) | bit(closed));
inline constexpr std::uint32_t all = ~0u;

struct Socket {
    State state = closed;
    QString localHost; // numeric, as inet_ntop writes it ("::ffff:10.0.0.5" for a mapped IPv4 address)
    std::uint16_t localPort = 0;
    QString remoteHost;
    std::uint16_t remotePort = 0;
    QString boundTo;         // the interface the socket is bound to, if any
    std::uint64_t inode = 0; // 0 for a socket no file refers to any more (TIME-WAIT)
    std::uint32_t uid = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t bytesSent = 0; // retransmissions included; 0 where the kernel does not count it
};

// The TCP sockets of both families whose state is in `states` (a mask of bit()), in the kernel's order.
// Absent when the table cannot be read (no netlink socket, no inet_diag in the kernel).
std::optional<std::vector<Socket>> read(std::uint32_t states = connected);

struct Owner {
    int pid = 0;
    QString name; // the process's command name (/proc/PID/comm)
};

// The first process (in /proc's order) holding each of `inodes` open, for the sockets it can find: only
// processes whose descriptors this user may read. Stops as soon as every inode is found. `procRoot` is
// where proc is mounted.
QHash<std::uint64_t, Owner> owners(const QSet<std::uint64_t>& inodes,
                                   const QString& procRoot = QStringLiteral("/proc"));

// A socket's owner and the descriptor it holds it by; pid 0 when no process this user may read holds it.
struct Held {
    Owner owner;
    int fd = -1;
};

// owners() for a list polled again and again: a socket's owner is searched for once, then kept while the
// socket is in the table and checked with one read of the descriptor it was found by. A socket that no
// readable process held is not searched for again. Safe to share between threads.
class OwnerCache {
public:
    explicit OwnerCache(const QString& procRoot = QStringLiteral("/proc"));

    // The owners of `wanted`; sockets not in `present` (the whole table now) are forgotten first.
    QHash<std::uint64_t, Owner> owners(const QSet<std::uint64_t>& wanted, const QSet<std::uint64_t>& present);
    // Descriptor links read so far: what the searches cost.
    qint64 linksRead() const;

private:
    bool stillHeld(std::uint64_t inode, const Held& held);

    const QByteArray m_root;
    mutable std::mutex m_lock;
    QHash<std::uint64_t, Held> m_known;
    qint64 m_linksRead = 0;
};

} // namespace TcpSockets
