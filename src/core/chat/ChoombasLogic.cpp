/*
 * Reads deck names and a seed from the settings and plays a repeatable random roster from them.
 * bootstrap() draws the starting states, then each tick() returns a new roster with some members
 * flipped. The only progress kept between ticks is the caller's seedStep, which has to be passed
 * back each time or the same flips repeat.
 */
#include "core/chat/ChoombasLogic.h"

#include "core/base/Blanks.h"
#include "core/base/Graphemes.h"

#include <QSet>

namespace ChoombasConfig {

const QStringList defaultDecks = {"NEON.KITSUNE", "DECKZERO",    "RAZOR.BIT",   "CHOOM.EXE",
                                  "GHOSTLINE",    "SYNTH.SAL",   "ICEBREAKER",  "VOID.RUNNER",
                                  "PIXEL.RONIN",  "DATA.JACKAL", "CHROME.SOUP", "NULL.CHOOM"};

QStringList decks(const WidgetConfig& config)
{
    QStringList names;
    QSet<QString> seen;
    const QStringList pieces = value(config, namesKey, QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        // Trimming, upper-casing and cutting come before the duplicate test, so "neon" and " NEON
        // " are one deck, and so are two long names that share their first 20 characters.
        const QString name = Graphemes::prefix(trimmedBlanks(piece, BlankSet::spacesAndTabs).toUpper(), maxNameLength);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        names << name;
        // Counts kept names, so blanks and repeats use up no place.
        if (names.size() == maxBuddies)
            break;
    }
    return names.isEmpty() ? defaultDecks : names;
}

std::uint64_t seed(const WidgetConfig& config)
{
    QString text = value(config, seedKey, QString());
    // "+42" reads as 42; a second sign or a minus fails the digit test below.
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    if (text.isEmpty())
        return defaultSeed;
    std::uint64_t n = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return defaultSeed;
        const std::uint64_t digit = std::uint64_t(c.unicode() - '0');
        // Tested before multiplying, as the product would wrap. With n at 1844674407370955161 a
        // final 5 still fits and a 6 does not.
        if (n > (UINT64_MAX - digit) / 10)
            return defaultSeed;
        n = n * 10 + digit;
    }
    return n == 0 ? 1 : n;
}

} // namespace ChoombasConfig

namespace ChoombasLogic {

std::uint64_t SplitMix64::next()
{
    s += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double SplitMix64::unit()
{
    // The top 53 bits divided by 2^53: a double holds them exactly, so the result cannot round up
    // to 1.
    return double(next() >> 11) / 9007199254740992.0;
}

QList<ChoombasBuddy> bootstrap(const QStringList& decks, std::uint64_t seed)
{
    QList<ChoombasBuddy> roster;
    SplitMix64 rng(seed);
    for (const QString& name : decks)
        roster.append({name, rng.unit() < 0.55});
    return roster;
}

QList<ChoombasBuddy> tick(const QList<ChoombasBuddy>& roster, std::uint64_t& seedStep, double flipChance)
{
    SplitMix64 rng(seedStep);
    // The next seed is the first draw, taken before the flips, so it does not depend on the
    // roster's size.
    seedStep = rng.next();
    QList<ChoombasBuddy> out = roster;
    for (ChoombasBuddy& buddy : out)
        if (rng.unit() < flipChance)
            buddy.online = !buddy.online;
    return out;
}

int onlineCount(const QList<ChoombasBuddy>& roster)
{
    int n = 0;
    for (const ChoombasBuddy& buddy : roster)
        n += buddy.online ? 1 : 0;
    return n;
}

} // namespace ChoombasLogic
