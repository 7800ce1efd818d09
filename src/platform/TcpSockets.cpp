/*
 * Reads the kernel's TCP table through a netlink dump and finds the process behind a socket by
 * reading descriptor links under the proc root. read() asks through dumpBoth(), or once per family
 * through dumpFamily(); dump() loops over the reply and socketOf() turns each message into a
 * Socket. The socket's inode ties the two halves together, since holders() looks for that number
 * in the links. owners() searches afresh on each call, while OwnerCache keeps earlier finds under
 * one mutex and gives holders() just the inodes it cannot answer for.
 */
#include "platform/TcpSockets.h"

#include <QByteArray>
#include <QFile>
#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <iterator>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Closes the descriptor when the read ends, whichever way.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The words are in network byte order; for AF_INET only the first one is read. A family inet_ntop
// does not know gives an empty string.
QString address(int family, const __be32* words)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(family, words, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

// The counters from the kernel's tcp_info, which grows with kernel versions: what a shorter one lacks
// stays 0.
void readInfo(TcpSockets::Socket& s, const void* data, std::size_t length)
{
    // Starts zeroed and copies no more than the smaller of the two sizes, so a longer payload from
    // a newer kernel is cut to the fields known here.
    tcp_info info{};
    std::memcpy(&info, data, std::min(length, sizeof info));
    // Tests for the end of the field, not its start, so a payload that stops inside the counter is
    // not taken for a value.
    if (length >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        s.bytesReceived = info.tcpi_bytes_received;
    if (length >= offsetof(tcp_info, tcpi_bytes_sent) + sizeof info.tcpi_bytes_sent)
        s.bytesSent = info.tcpi_bytes_sent;
}

// An empty result makes dump() pass over this one message; it does not end the dump.
std::optional<TcpSockets::Socket> socketOf(const nlmsghdr* header)
{
    // The fields below are read straight out of the receive buffer, so the message must first
    // prove long enough for the header and the whole inet_diag_msg.
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return std::nullopt;
    const auto* msg = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    if (msg->idiag_family != AF_INET && msg->idiag_family != AF_INET6)
        return std::nullopt;
    TcpSockets::Socket s;
    s.state = TcpSockets::State(msg->idiag_state);
    s.localHost = address(msg->idiag_family, msg->id.idiag_src);
    // Ports arrive in network byte order: the bytes 0x01 0xBB become 443.
    s.localPort = ntohs(msg->id.idiag_sport);
    s.remoteHost = address(msg->idiag_family, msg->id.idiag_dst);
    s.remotePort = ntohs(msg->id.idiag_dport);
    // Index 0 means the socket is bound to no interface. An interface that vanished since the dump
    // has no name any more and leaves boundTo empty.
    if (msg->id.idiag_if != 0) {
        char name[IF_NAMESIZE] = {};
        if (if_indextoname(msg->id.idiag_if, name))
            s.boundTo = QString::fromLocal8Bit(name);
    }
    s.inode = msg->idiag_inode;
    s.uid = msg->idiag_uid;
    // What remains after the fixed part is the attribute list. The count is signed because
    // RTA_NEXT subtracts the padded length, which can take it below zero after the last attribute,
    // and RTA_OK must then end the loop.
    auto length = int(header->nlmsg_len - NLMSG_LENGTH(sizeof *msg));
    for (auto* attr = reinterpret_cast<const rtattr*>(msg + 1); RTA_OK(attr, length); attr = RTA_NEXT(attr, length)) {
        if (attr->rta_type == INET_DIAG_INFO)
            readInfo(s, RTA_DATA(attr), RTA_PAYLOAD(attr));
    }
    return s;
}

// Sends one dump request and reads its reply into `out`; false when the kernel refused it or the reply
// broke off.
template <class Request> bool dump(int fd, Request& ask, std::uint32_t sequence, std::vector<TcpSockets::Socket>& out)
{
    // The caller has set the message type and the body; length, flags and sequence are filled in
    // here. The whole struct is sent as it lies in memory, so `header` must be the first member of
    // Request.
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.header.nlmsg_seq = sequence;
    // A zero nl_pid, left by the initializer, addresses the kernel rather than another process.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) != sizeof ask)
        return false;

    // Larger than any batch the kernel sends for a dump, so no message is cut short.
    std::vector<nlmsghdr> buffer(64 * 1024 / sizeof(nlmsghdr));
    // One dump may span several datagrams, so the end of a buffer does not end the reply;
    // NLMSG_DONE does.
    for (;;) {
        const ssize_t got = recv(fd, buffer.data(), buffer.size() * sizeof(nlmsghdr), 0);
        if (got < 0 && errno == EINTR)
            continue;
        // The receive timeout set in read() arrives here as an error too. Sockets already appended
        // stay in `out`, so a caller that tries again must clear it.
        if (got <= 0)
            return false;
        auto left = std::uint32_t(got);
        for (const nlmsghdr* header = buffer.data(); NLMSG_OK(header, left); header = NLMSG_NEXT(header, left)) {
            // Drops messages left over from an earlier dump on the same descriptor, for example
            // late ones of sequence 1 while sequence 2 is being read.
            if (header->nlmsg_seq != sequence)
                continue;
            if (header->nlmsg_type == NLMSG_DONE)
                return true;
            // A kernel that does not know the request form answers this way, which is what sends
            // read() on to its second attempt.
            if (header->nlmsg_type == NLMSG_ERROR)
                return false;
            // Socket messages carry the type of the request they answer, so one test serves both
            // request forms.
            if (header->nlmsg_type != ask.header.nlmsg_type)
                continue;
            if (std::optional<TcpSockets::Socket> s = socketOf(header))
                out.push_back(std::move(*s));
        }
    }
}

// Both families in one walk of the kernel's table (the older request form, which asks for no family):
// the walk over every bucket of the table is most of a dump's cost.
bool dumpBoth(int fd, std::uint32_t states, std::uint32_t sequence, std::vector<TcpSockets::Socket>& out)
{
    struct {
        nlmsghdr header;
        inet_diag_req request;
    } ask{};
    ask.header.nlmsg_type = TCPDIAG_GETSOCK;
    ask.request.idiag_states = states;
    // Extensions are numbered from 1 but their bits from 0: INET_DIAG_INFO is 2, which gives 1 <<
    // 1. Without this bit no tcp_info is sent and the byte counters stay 0.
    ask.request.idiag_ext = 1 << (INET_DIAG_INFO - 1);
    return dump(fd, ask, sequence, out);
}

// Appends to `out` without clearing it, so calls for IPv4 and IPv6 build one list.
bool dumpFamily(int fd, int family, std::uint32_t states, std::uint32_t sequence, std::vector<TcpSockets::Socket>& out)
{
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.request.sdiag_family = std::uint8_t(family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = states;
    ask.request.idiag_ext = 1 << (INET_DIAG_INFO - 1);
    return dump(fd, ask, sequence, out);
}

// Picks process and descriptor entries out of a directory listing; ".", ".." and names such as
// "self" are turned away, as is an empty name.
bool isNumber(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// "socket:[12345]" → 12345; 0 for any other link.
std::uint64_t socketInode(const char* link, ssize_t length)
{
    static constexpr char prefix[] = "socket:[";
    constexpr ssize_t prefixLength = sizeof prefix - 1;
    // The prefix is 8 characters, so the shortest link accepted has 10: prefix, one digit,
    // bracket. readlink() writes no terminator, which is why `length` alone bounds each access.
    if (length <= prefixLength + 1 || std::memcmp(link, prefix, prefixLength) != 0 || link[length - 1] != ']')
        return 0;
    std::uint64_t inode = 0;
    // For "socket:[12345]" the length is 14, so i runs from 8 to 12 and leaves out the bracket.
    for (ssize_t i = prefixLength; i < length - 1; ++i) {
        if (link[i] < '0' || link[i] > '9')
            return 0;
        inode = inode * 10 + std::uint64_t(link[i] - '0');
    }
    return inode;
}

// Empty when the process ended before its name could be read. Trimming removes the newline that
// ends the file.
QString commandName(const QByteArray& processDir)
{
    QFile comm(QString::fromLocal8Bit(processDir + "/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// The first process holding each of `inodes` and the descriptor it holds it by; stops as soon as every
// inode is found. Counts the links it reads into `linksRead`.
QHash<std::uint64_t, TcpSockets::Held> holders(const QSet<std::uint64_t>& inodes, const QByteArray& root,
                                               qint64& linksRead)
{
    QHash<std::uint64_t, TcpSockets::Held> found;
    if (inodes.isEmpty())
        return found;
    DIR* processes = opendir(root.constData());
    if (!processes)
        return found;
    // Tested between processes, so a process once begun has its descriptors read to the end. Only
    // wanted inodes are inserted, so equal sizes mean that all were found.
    while (found.size() < inodes.size()) {
        const dirent* process = readdir(processes);
        if (!process)
            break;
        if (!isNumber(process->d_name))
            continue;
        const QByteArray dir = root + '/' + process->d_name;
        const QByteArray fdDir = dir + "/fd";
        DIR* fds = opendir(fdDir.constData());
        if (!fds)
            continue; // another user's, or gone
        // The name is read at the first match and then reused, so a process without a wanted
        // socket costs no extra file read.
        QString name;
        bool named = false;
        while (const dirent* entry = readdir(fds)) {
            if (!isNumber(entry->d_name))
                continue;
            // A socket link needs at most 29 characters: 8 of prefix, 20 digits and the bracket.
            // Longer targets are cut by readlink(), but they do not begin with the prefix.
            char link[64];
            const QByteArray path = fdDir + '/' + entry->d_name;
            const ssize_t length = readlink(path.constData(), link, sizeof link);
            ++linksRead;
            const std::uint64_t inode = length > 0 ? socketInode(link, length) : 0;
            // Processes can share a socket, for example after a fork; the first one met is kept.
            if (inode == 0 || !inodes.contains(inode) || found.contains(inode))
                continue;
            if (!named) {
                name = commandName(dir);
                named = true;
            }
            found.insert(inode, {{QByteArray(process->d_name).toInt(), name}, QByteArray(entry->d_name).toInt()});
        }
        closedir(fds);
    }
    closedir(processes);
    return found;
}

} // namespace

namespace TcpSockets {

std::optional<std::vector<Socket>> read(std::uint32_t states)
{
    const Fd fd{socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)};
    if (fd.fd < 0)
        return std::nullopt;
    // The kernel answers a dump at once; the limit only keeps a broken reply from holding the worker.
    const timeval limit{2, 0};
    // Applies to each recv() on its own, not to the dump as a whole.
    setsockopt(fd.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::vector<Socket> sockets;
    if (dumpBoth(fd.fd, states, 1, sockets))
        return sockets;
    // A kernel without the older form: one walk per family.
    sockets.clear();
    // Starts from an empty list because the first attempt may have added sockets before it broke
    // off. Both families must succeed, so a caller never gets half a table as if it were whole.
    if (dumpFamily(fd.fd, AF_INET, states, 2, sockets) && dumpFamily(fd.fd, AF_INET6, states, 3, sockets))
        return sockets;
    return std::nullopt;
}

QHash<std::uint64_t, Owner> owners(const QSet<std::uint64_t>& inodes, const QString& procRoot)
{
    QHash<std::uint64_t, Owner> found;
    qint64 linksRead = 0;
    const QHash<std::uint64_t, Held> held = holders(inodes, procRoot.toLocal8Bit(), linksRead);
    for (auto h = held.cbegin(); h != held.cend(); ++h)
        found.insert(h.key(), h->owner);
    return found;
}

OwnerCache::OwnerCache(const QString& procRoot) : m_root(procRoot.toLocal8Bit()) {}

// The lock is held through the search as well, so a second caller waits and can then use what the
// first one found. An inode in `wanted` but not in `present` loses its entry here and is searched
// for again on each call.
QHash<std::uint64_t, Owner> OwnerCache::owners(const QSet<std::uint64_t>& wanted, const QSet<std::uint64_t>& present)
{
    const std::lock_guard lock(m_lock);
    // Inode numbers can be used again. An entry that outlived its socket could give a new socket
    // the old answer, above all the "held by nobody" one, which is not checked again.
    for (auto it = m_known.begin(); it != m_known.end();)
        it = present.contains(it.key()) ? std::next(it) : m_known.erase(it);

    QHash<std::uint64_t, Owner> found;
    QSet<std::uint64_t> unknown;
    for (const std::uint64_t inode : wanted) {
        const auto known = m_known.constFind(inode);
        if (known == m_known.cend()) {
            unknown.insert(inode);
        } else if (known->owner.pid == 0) {
            continue; // searched for before and held by nobody this user can see
        } else if (stillHeld(inode, *known)) {
            found.insert(inode, known->owner);
        } else {
            unknown.insert(inode); // its process closed it or ended, another may still hold it
        }
    }
    if (unknown.isEmpty())
        return found;
    const QHash<std::uint64_t, Held> held = holders(unknown, m_root, m_linksRead);
    for (const std::uint64_t inode : std::as_const(unknown)) {
        // An inode the search missed yields a default Held with pid 0. Storing that too is what
        // spares the next call another walk through all processes.
        const Held h = held.value(inode);
        m_known.insert(inode, h);
        if (h.owner.pid != 0)
            found.insert(inode, h.owner);
    }
    return found;
}

// The caller must hold m_lock, as the link counter changes here. Comparing the inode covers more
// than a process that has ended: a reused pid or descriptor number leads to a different link and
// fails the test.
bool OwnerCache::stillHeld(std::uint64_t inode, const Held& held)
{
    const QByteArray path = m_root + '/' + QByteArray::number(held.owner.pid) + "/fd/" + QByteArray::number(held.fd);
    char link[64];
    const ssize_t length = readlink(path.constData(), link, sizeof link);
    ++m_linksRead;
    return length > 0 && socketInode(link, length) == inode;
}

qint64 OwnerCache::linksRead() const
{
    // Another thread may be counting inside owners(), so even this plain read takes the lock.
    const std::lock_guard lock(m_lock);
    return m_linksRead;
}

} // namespace TcpSockets
