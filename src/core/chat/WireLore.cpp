/*
 * Builds headlines by filling four sentence shapes, in rotation, with words drawn from fixed
 * tables. The draws come from a small generator whose whole state is one integer started from the
 * seed, so the text depends on nothing but the seed, the tables and the order of the draws.
 */
#include "core/chat/WireLore.h"

namespace WireLore {

// Order and length of these tables are part of the result: adding, removing or moving an entry
// changes what existing seeds produce.
const QStringList corps = {"ARASAKA",  "MILITECH", "KANG TAO",    "BIOTECHNICA", "PETROCHEM",
                           "ZETATECH", "KIROSHI",  "TRAUMA TEAM", "NETWATCH",    "MAXTAC"};
const QStringList places = {"KABUKICHO", "WATSON",          "THE GLEN",     "PACIFICA",     "NORTHSIDE",
                            "JAPANTOWN", "RANCHO CORONADO", "CHARTER HILL", "THE BADLANDS", "LITTLE CHINA"};
const QStringList weather = {"ACID RAIN ADVISORY", "SMOG INDEX: CRITICAL", "HEAT DOME OVER THE CITY",
                             QStringLiteral("CLEAR NIGHT · STARS NOT VISIBLE")};
const QStringList markets = {"SHARES DIP",           "SHARES SURGE",   "DENIES INVOLVEMENT",
                             "ANNOUNCES NEW CHROME", "RECALLS OPTICS", "BUYS UP DATA HAVENS"};
const QStringList events = {"NETRUNNER LEAK EXPOSES",    "BLACKOUT HITS",          "DRONE SWARM SPOTTED OVER",
                            "ICE BREACH REPORTED IN",    "STREET RACE SHUTS DOWN", "NEON BAN PROTEST FILLS",
                            "MONORAIL STALLS ABOVE",     "ROGUE AI RUMORED IN",    "RIPPERDOC CLINIC RAIDED IN",
                            "SYNTH-RAMEN SHORTAGE GRIPS"};

namespace {

constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ULL;

// The state advances by a fixed odd step and next() returns a scrambled copy of it. Unsigned
// arithmetic wraps by definition, so the sequence is the same on every platform.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : m_state(seed + golden) {}
    std::uint64_t next()
    {
        m_state += golden;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // The table must not be empty, since its size is the divisor. A draw of 23 from ten entries
    // picks index 3.
    const QString& pick(const QStringList& table) { return table[int(next() % std::uint64_t(table.size()))]; }

private:
    std::uint64_t m_state;
};

} // namespace

QStringList headlines(std::uint64_t seed, int count)
{
    QStringList out;
    Draws d(seed);
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0: {
            // Drawn into a local first because C++ does not fix the order in which the operands of
            // + are evaluated; two picks in one expression could swap their draws between
            // compilers. The other cases do the same.
            const QString event = d.pick(events);
            out << event + QLatin1Char(' ') + d.pick(places);
            break;
        }
        case 1: {
            const QString corp = d.pick(corps);
            const QString market = d.pick(markets);
            // The remainder is 0 to 11, so the percentage runs from 1 to 12: a draw of 23 gives
            // 12%.
            out << corp + QLatin1Char(' ') + market + QLatin1Char(' ') + QString::number(d.next() % 12 + 1) +
                       QLatin1Char('%');
            break;
        }
        case 2: {
            const QString w = d.pick(weather);
            out << w + QStringLiteral(" — ") + d.pick(places);
            break;
        }
        default: {
            const QString a = d.pick(corps);
            const QString b = d.pick(corps);
            out << a + QStringLiteral(" AND ") + b + QStringLiteral(" IN TALKS OVER ") + d.pick(places) +
                       QStringLiteral(" GRID");
            break;
        }
        }
    }
    return out;
}

} // namespace WireLore
