// Feeds arbitrary bytes to the update feed's reader. Every item it keeps has a version and an
// enclosure, checking a signature never fails hard, and version order is consistent.
#include "platform/UpdateFeed.h"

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

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto items = UpdateFeed::parse(xml);
    if (!items)
        return 0;
    const QByteArray zeroKey(32, '\0');
    for (const UpdateFeed::Item& item : *items) {
        require(!item.version.isEmpty());
        require(!item.enclosureURL.isEmpty());
        require(UpdateFeed::compareVersions(item.version, item.version) == 0);
        (void)UpdateFeed::verify(UpdateFeed::signedMessage(item), item.signature, zeroKey);
        for (const UpdateFeed::Item& other : *items)
            require(sign(UpdateFeed::compareVersions(item.version, other.version)) ==
                    -sign(UpdateFeed::compareVersions(other.version, item.version)));
    }
    if (const auto newest = UpdateFeed::newest(*items))
        for (const UpdateFeed::Item& item : *items)
            require(UpdateFeed::compareVersions(newest->version, item.version) >= 0);
    return 0;
}
