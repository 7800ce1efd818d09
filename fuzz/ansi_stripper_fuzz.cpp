// Feeds arbitrary terminal output to the session log's stripper, whole and cut into two reads at a
// place the first byte picks. The unfinished line never passes the cut length, and the cut into
// reads changes nothing. The second byte picks a short cut length, so that short inputs reach it
// (the program's own, 64 KiB, took tens of megabytes of input per run to reach).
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
    if (size < 2)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    ANSIStripper whole;
    whole.lineCap = 4 + data[1] % 125;
    ANSIStripper split = whole;
    const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(data[0]) % bytes.size();

    const QString wholeOut = whole.feed(bytes);
    require(whole.line.size() <= whole.lineCap);
    QString splitOut = split.feed(QByteArrayView(bytes).first(cut));
    require(split.line.size() <= split.lineCap);
    splitOut += split.feed(QByteArrayView(bytes).sliced(cut));
    require(split.line.size() <= split.lineCap);
    require(whole.line == split.line && whole.s == split.s && whole.cr == split.cr);
    require(wholeOut == splitOut);
    // Fed again after the first run, as a session keeps feeding one stripper.
    require(whole.feed(bytes) == split.feed(bytes) && whole.line == split.line);
    return 0;
}
