/*
 * Chooses a clock's pattern from the 12/24-hour setting and formats dates through shared
 * formatters. string() builds the pattern and asks formatter() for the object, which comes from
 * one process-wide table guarded by a mutex.
 */
#include "core/drawer/ClockStyle.h"

#include "platform/Defaults.h"

#include <QHash>
#include <mutex>

namespace ClockStyle {

namespace {

struct Cache {
    std::mutex lock;
    QHash<QString, std::shared_ptr<const ClockFormatter>> formatters;
};

// A function-local static is built on first use, and C++ makes that first use thread-safe.
Cache& cache()
{
    static Cache shared;
    return shared;
}

} // namespace

bool is24h(const Defaults* defaults)
{
    return defaults && is24h(*defaults);
}

bool is24h(const Defaults& defaults)
{
    return defaults.boolValue(key);
}

bool use24(const QString& choice, bool app)
{
    if (choice == u"24h")
        return true;
    if (choice == u"12h")
        return false;
    return app;
}

QString pattern(bool h24, bool seconds)
{
    if (h24)
        return seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    // The "a" is the Unicode letter; ClockFormatter turns it into Qt's "AP".
    return seconds ? QStringLiteral("h:mm:ss a") : QStringLiteral("h:mm a");
}

QString string(const QDateTime& date, bool h24, bool seconds, const QTimeZone& zone)
{
    return formatter(pattern(h24, seconds), zone)->string(date);
}

std::shared_ptr<const ClockFormatter> formatter(const QString& pattern, const QTimeZone& zone)
{
    const QString cacheKey = pattern + u'|' + QString::fromUtf8(zone.id());
    Cache& shared = cache();
    // Held across lookup, construction and insertion, so two threads asking for the same new key
    // cannot each make a formatter.
    const std::lock_guard guard(shared.lock);
    if (const auto found = shared.formatters.constFind(cacheKey); found != shared.formatters.cend())
        return *found;
    // Shared ownership lets a caller go on using its formatter after the cache is emptied. The
    // size is tested before the insertion: with 64 entries a 65th is still added, and the next new
    // one clears all 65 and starts again at one.
    auto made = std::make_shared<const ClockFormatter>(pattern, zone);
    // Emptied whole rather than evicted one by one: only many zones and patterns at once reach the limit.
    if (shared.formatters.size() > cacheLimit)
        shared.formatters.clear();
    shared.formatters.insert(cacheKey, made);
    return made;
}

qsizetype cachedFormatterCount()
{
    Cache& shared = cache();
    const std::lock_guard guard(shared.lock);
    return shared.formatters.size();
}

void clearFormatterCache()
{
    Cache& shared = cache();
    const std::lock_guard guard(shared.lock);
    shared.formatters.clear();
}

} // namespace ClockStyle
