#pragma once
// What the fuzz targets that read several kinds of outside text share: a check that stops the run, the
// input as text, a Qt application for readers that need one, and the pick of a reader by the input's
// first byte (a letter, so seed files read as what they hold).
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace FuzzReaders {

inline void require(bool ok)
{
    if (!ok)
        std::abort();
}

inline QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// One application for the whole run, made at the first call.
inline void application(const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QCoreApplication app(argc, argv);
}

struct Reader {
    char letter;
    void (*read)(const QByteArray&);
};

// The reader named by the first byte (any byte picks one), given the rest.
template <std::size_t N> void pick(const Reader (&readers)[N], const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const Reader* reader = &readers[data[0] % N];
    for (const Reader& r : readers)
        if (r.letter == char(data[0]))
            reader = &r;
    reader->read(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
}

} // namespace FuzzReaders
