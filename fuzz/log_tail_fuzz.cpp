// Feeds arbitrary remote output to the log tail's line assembler twice: in one read, and in reads of the
// sizes the first bytes pick. The lines must be the same whatever the read sizes, bounded in number and
// length (a cut line ends in "…"), and free of line feeds.
#include "core/network/SSHStream.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

// Hands the bytes over as the stream's process reader does, in reads of the given sizes.
QStringList assemble(const QByteArray& bytes, const QByteArray& sizes)
{
    SSHStream stream;
    qsizetype at = 0;
    qsizetype turn = 0;
    while (at < bytes.size()) {
        const qsizetype size = sizes.isEmpty() ? bytes.size() : 1 + uchar(sizes[turn++ % sizes.size()]) * 4;
        stream.read(QByteArrayView(bytes).sliced(at, qMin(size, bytes.size() - at)));
        at += size;
    }
    return stream.lines();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype count = qMin<qsizetype>(1 + data[0] % 8, qsizetype(size) - 1);
    const QByteArray sizes(reinterpret_cast<const char*>(data + 1), count);
    // A short input repeated reaches the line length cap.
    QByteArray bytes(reinterpret_cast<const char*>(data + 1 + count), qsizetype(size) - 1 - count);
    if (data[0] & 0x80)
        bytes = bytes.repeated(qMin<qsizetype>(8192, SSHStream::maxLineLength * 2 / qMax<qsizetype>(1, bytes.size())));
    const QStringList whole = assemble(bytes, {});
    require(whole.size() <= SSHStream::maxLines);
    for (const QString& line : whole)
        require(!line.contains(u'\n') && line.size() <= SSHStream::maxLineLength + 1); // with "…" when cut
    require(assemble(bytes, sizes) == whole);
    return 0;
}
