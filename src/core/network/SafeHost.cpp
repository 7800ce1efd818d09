#include "core/network/SafeHost.h"

#include "core/base/Graphemes.h"

namespace {

constexpr qsizetype kMaxHostLength = 253; // characters

// A character is a grapheme cluster; it counts as a letter or number by its base, so a letter with a
// combining accent passes.
bool isAllowed(QStringView cluster)
{
    if (cluster.size() == 1) {
        const char16_t unit = cluster[0].unicode();
        if (unit == u'.' || unit == u'-' || unit == u'_' || unit == u'@' || unit == u':')
            return true;
    }
    char32_t base = cluster[0].unicode();
    if (cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
        base = QChar::surrogateToUcs4(cluster[0], cluster[1]);
    return QChar::isLetter(base) || QChar::isNumber(base);
}

} // namespace

bool isSafeHost(const QString& host)
{
    if (host.isEmpty() || host.startsWith(u'-'))
        return false;
    const QStringList clusters = Graphemes::split(host);
    if (clusters.size() > kMaxHostLength)
        return false;
    for (const QString& cluster : clusters) {
        if (!isAllowed(cluster))
            return false;
    }
    return true;
}
