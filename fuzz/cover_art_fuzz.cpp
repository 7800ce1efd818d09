// Feeds arbitrary bytes to the now-playing panel's cover art as a player's art address hands it over (a
// file or a download of any format Qt reads): decoded and drawn as character art. Whatever the bytes, the
// art is none or exactly its grid of characters from the ramp.
#include "core/media/NowPlaying.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

void setUp()
{
    static int argc = 1;
    static char name[] = "cover_art_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage image = NowPlaying::artImage(bytes);
    require(qint64(image.width()) * image.height() <= NowPlaying::artMaxPixels);
    const QStringList lines = NowPlaying::ascii(image, NowPlaying::artCols, NowPlaying::artRows);
    require(lines.isEmpty() || lines.size() == NowPlaying::artRows);
    for (const QString& line : lines) {
        require(line.size() == NowPlaying::artCols);
        for (const QChar c : line)
            require(c.unicode() >= 0x20 && c.unicode() < 0x7F);
    }
    return 0;
}
