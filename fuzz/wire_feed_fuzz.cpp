// Feeds arbitrary bytes to the wire's title parser. It returns at most the limit, and every title is
// one clean, non-empty line of at most 140 characters that cleaning leaves as it is.
#include "core/base/Graphemes.h"
#include "core/chat/FeedTitleParser.h"

#include <QByteArray>
#include <algorithm>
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
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    const int limit = size > 0 ? data[0] % 20 : 0;
    const QStringList titles = FeedTitleParser::titles(xml, limit);
    require(titles.size() <= std::max(limit, 0));
    for (const QString& title : titles) {
        require(!title.isEmpty());
        require(Graphemes::count(title) <= FeedTitleParser::maxTitleCharacters);
        require(!title.contains(QLatin1Char('\n')) && !title.contains(QLatin1Char('\t')));
        require(FeedTitleParser::clean(title) == title);
    }
    return 0;
}
