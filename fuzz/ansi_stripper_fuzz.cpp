// Feeds arbitrary terminal output to the session log's stripper, whole and cut into two reads at a
// place the first byte picks. The unfinished line never passes the cut length, and the cut into
// reads changes nothing.
#include "core/term/ANSIStripper.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Repeating the input lets a short one reach the line cap.
    const int copies = 1 + (data[0] & 0x0f) * 1024;
    ANSIStripper whole;
    ANSIStripper split;
    QString wholeOut;
    QString splitOut;
    const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(data[0]) % bytes.size();
    for (int i = 0; i < copies; ++i) {
        wholeOut += whole.feed(bytes);
        require(whole.line.size() <= ANSIStripper::maxLineBytes);
        splitOut += split.feed(QByteArrayView(bytes).first(cut));
        require(split.line.size() <= ANSIStripper::maxLineBytes);
        splitOut += split.feed(QByteArrayView(bytes).sliced(cut));
        require(split.line.size() <= ANSIStripper::maxLineBytes);
    }
    require(whole.line == split.line);
    require(wholeOut == splitOut);
    return 0;
}
