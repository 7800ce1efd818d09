/*
 * Checks a widget's settings as typed text and collects at most one message per key, so an empty
 * result means that nothing was objected to. validate() builds a Checker, runs the option check
 * over the kind's schema and then the kind's own rules, which may replace or erase an earlier
 * message for the same key. Numbers pass through num(), which parses with readNumber() and words
 * its range message with fmt().
 */
#include "core/drawer/WidgetValidation.h"

#include "core/ambient/BusyStyle.h"
#include "core/ambient/WorldClockZones.h"
#include "core/base/Csv.h"
#include "core/base/Graphemes.h"
#include "core/network/SSH.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace WidgetValidation {

namespace {

// ASCII only, because QChar::isDigit also accepts digits of other scripts, which the subtraction
// of u'0' in isWhole and the Latin-1 conversion in readNumber could not handle.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Swift-style default text of a double, which always shows a fraction ("0.0", "3.0", "-90.0").
QString describe(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 3 gives "3" and becomes "3.0", while 0.25 already has its point. Exponent, inf and nan texts
    // stay as they are, since ".0" after them would not form a number.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf") && !text.contains(u"nan"))
        text += QStringLiteral(".0");
    return text;
}

// The integer type a number must fit; none lets fractions through.
enum class Whole { none, int64, uint16 };

// Decimal digits after an optional sign (only "+" for unsigned types), fitting the type.
bool isWhole(QStringView text, Whole type)
{
    bool negative = false;
    if (text.startsWith(u'+')) {
        text = text.mid(1);
    } else if (text.startsWith(u'-') && type == Whole::int64) {
        negative = true;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return false;
    // The largest magnitude allowed. A negative int64 may go one further than a positive one:
    // -9223372036854775808 fits, 9223372036854775808 does not.
    const std::uint64_t limit = type == Whole::uint16 ? 65535u
                                : negative            ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                                      : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        const std::uint64_t digit = c.unicode() - u'0';
        // Tested before multiplying, so value never passes the limit or wraps. With limit 65535
        // and value 6553, digit 5 gives (65535 - 5) / 10 = 6553 and is taken; digit 6 gives 6552
        // and is refused.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Empty pieces vanish, so "a||b" gives two, but the blanks around a piece stay.
QStringList barSeparated(const QString& text)
{
    return text.split(u'|', Qt::SkipEmptyParts);
}

// Collects the messages for one configuration. It keeps only a reference to the configuration,
// which must therefore outlive it.
class Checker {
public:
    explicit Checker(const WidgetConfig& config) : m_config(config) {}

    Messages messages() const { return m_messages; }

    // The checks read their values through here, so they all judge the same trimmed text rather
    // than the stored one.
    QString field(const QString& key) const { return trimmedBlanks(m_config.value(key)); }

    void options(const QList<WidgetSetting>& schema)
    {
        for (const WidgetSetting& setting : schema) {
            // A setting without options takes free text, so there is no list to hold it to.
            if (setting.options.isEmpty())
                continue;
            const QString text = field(setting.key);
            // The match is exact and case-sensitive; an empty field counts as not chosen and
            // passes.
            if (!text.isEmpty() && !setting.options.contains(text))
                m_messages.insert(setting.key, QStringLiteral("Choose one of: ") + setting.options.join(u", "));
        }
    }

    // Writes over whatever the option check left for the key: a number in range is accepted even when it
    // is not one of the preset options.
    void numeric(const QString& key, ClosedRange range, const QString& label, Whole whole = Whole::none,
                 bool unitSuffix = false)
    {
        QString text = field(key);
        if (text.isEmpty())
            return;
        // "2s" is read as "2". A lone "s" becomes empty here, after the early return above, so
        // num() reports it as no number.
        if (unitSuffix && text.endsWith(u's'))
            text.chop(1);
        std::optional<QString> message = num(text, range, label);
        // The range comes first, so a value that is both fractional and out of range gets the
        // range message. "3.0" passes num() for 0 to 10 but fails here, because isWhole looks at
        // the characters and stops at the point.
        if (!message && whole != Whole::none && !isWhole(text, whole))
            message = label + QStringLiteral(" must be a whole number");
        if (message)
            m_messages.insert(key, *message);
        else
            m_messages.remove(key);
    }

    void set(const QString& key, const QString& message) { m_messages.insert(key, message); }
    // Lets a later rule hold back when the key already has a more specific message.
    bool has(const QString& key) const { return m_messages.contains(key); }

    // The first item of a host list that fails `accept` gets the message "<"item"><suffix>".
    bool hostList(const QString& key, bool (*accept)(const QString&), const QString& suffix)
    {
        for (const QString& item : csv(field(key))) {
            if (!accept(item)) {
                set(key, quoted(item) + suffix);
                return false;
            }
        }
        return true;
    }

    // The first piece over the limit (in characters) gets the message.
    bool pieceLengths(const QString& key, const QStringList& pieces, qsizetype limit, const QString& message)
    {
        for (const QString& piece : pieces) {
            // The limit itself is allowed: a name of exactly 20 characters passes a limit of 20.
            if (Graphemes::count(piece) > limit) {
                set(key, message);
                return false;
            }
        }
        return true;
    }

private:
    const WidgetConfig& m_config;
    Messages m_messages;
};

// The dot is required on top of the host rule, so a bare machine name is refused. Has the
// signature that hostList() takes as `accept`.
bool isDomain(const QString& item)
{
    return isSafeHost(item) && item.contains(u'.');
}

// Shared by the matrix, radar, globe and busy kinds, so a change here moves all four.
const ClosedRange kSpeed{0.25, 4};
const ClosedRange kPingInterval{0.5, 60};

void checkClocks(Checker& check)
{
    const QString text = check.field(QStringLiteral("zones"));
    if (text.isEmpty())
        return;
    const QList<WorldClock> clocks = WorldClockZones::parseZones(text);
    // The count is judged before the names: seven clocks get this message even when one of their
    // zones is unknown.
    if (clocks.size() > 6) {
        check.set(QStringLiteral("zones"), QStringLiteral("At most 6 clocks (got %1)").arg(clocks.size()));
        return;
    }
    // The field is not empty here, so no clocks means that nothing in it could be parsed.
    if (clocks.isEmpty()) {
        check.set(QStringLiteral("zones"), QStringLiteral("Use LABEL=Area/City, e.g. DENVER=America/Denver"));
        return;
    }
    for (const WorldClock& clock : clocks) {
        if (!WorldClockZones::isKnownZone(clock.zone)) {
            check.set(QStringLiteral("zones"),
                      QStringLiteral("Unknown time zone ") + quoted(clock.zone) +
                          QStringLiteral(" — use an IANA name like Europe/Berlin or Asia/Tokyo"));
            return;
        }
    }
}

void checkWeather(Checker& check)
{
    const QString lat = QStringLiteral("lat");
    check.numeric(lat, {-90, 90}, QStringLiteral("Latitude"));
    check.numeric(QStringLiteral("lon"), {-180, 180}, QStringLiteral("Longitude"));
    // Both checks above skip empty fields, so a half-filled pair has to be caught separately.
    const bool hasLat = !check.field(lat).isEmpty();
    const bool hasLon = !check.field(QStringLiteral("lon")).isEmpty();
    // The message sits on the latitude whichever half is absent, but does not replace one already
    // there: a latitude of 95 alone keeps its range message, 40 alone gets this one.
    if (hasLat != hasLon && !check.has(lat))
        check.set(lat, QStringLiteral("Set both latitude and longitude (or neither for Denver)"));
    check.numeric(QStringLiteral("refresh"), {5, 180}, QStringLiteral("Refresh"));
}

void checkHostsAndInterval(Checker& check, WidgetKind kind)
{
    const QString hosts = QStringLiteral("hosts");
    const bool allSafe = check.hostList(hosts, isSafeHost, QStringLiteral(" is not a valid host name or IP"));
    // Counted only when every host passed, since this would otherwise overwrite the message naming
    // the bad host. The ping kind shares the function but has no such cap.
    if (kind == WidgetKind::pulse && allSafe && csv(check.field(hosts)).size() > 8)
        check.set(hosts, QStringLiteral("Pin at most 8 hosts"));
    check.numeric(QStringLiteral("interval"), kPingInterval, QStringLiteral("Ping interval"), Whole::none, true);
}

void checkIrc(Checker& check)
{
    const QString host = check.field(QStringLiteral("host"));
    if (!host.isEmpty() && !isSafeHost(host))
        check.set(QStringLiteral("host"), QStringLiteral("Not a valid host name"));
    check.numeric(QStringLiteral("port"), {1, 65535}, QStringLiteral("Port"), Whole::uint16);
    // The Unicode option makes \s match blanks outside ASCII too, such as a no-break space. Built
    // once, on first use.
    static const QRegularExpression separators(QStringLiteral("[,\\s]"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // In "#a, #b" the comma and the blank are two separators with an empty piece between them;
    // skipping empty pieces keeps the count at 2.
    if (check.field(QStringLiteral("channels")).split(separators, Qt::SkipEmptyParts).size() > 5)
        check.set(QStringLiteral("channels"), QStringLiteral("At most 5 channels"));
}

void checkMatrix(Checker& check)
{
    check.numeric(QStringLiteral("speed"), kSpeed, QStringLiteral("Speed"));
    const QString chars = check.field(QStringLiteral("chars"));
    // Characters are required for the custom set alone, while the length rule below holds for
    // whichever set is chosen.
    if (check.field(QStringLiteral("charset")) == u"custom" && chars.isEmpty())
        check.set(QStringLiteral("chars"), QStringLiteral("Enter some characters for the custom set"));
    if (Graphemes::count(chars) > 200)
        check.set(QStringLiteral("chars"), QStringLiteral("Keep custom characters under 200"));
}

// Unlike barSeparated(), also drops pieces that hold nothing but blanks, so "a | | b" counts as
// two.
QStringList trimmedPieces(const QString& text)
{
    QStringList pieces;
    for (const QString& piece : barSeparated(text))
        if (const QString trimmed = trimmedBlanks(piece); !trimmed.isEmpty())
            pieces << trimmed;
    return pieces;
}

void checkChoombas(Checker& check)
{
    const QStringList names = trimmedPieces(check.field(QStringLiteral("names")));
    // The && order matters: a name that is too long ends the test, so its message is not replaced
    // by the one about the count.
    if (check.pieceLengths(QStringLiteral("names"), names, 20,
                           QStringLiteral("Keep each deck name under 20 characters")) &&
        names.size() > 12)
        check.set(QStringLiteral("names"), QStringLiteral("At most 12 demo decks"));
    const QString seed = check.field(QStringLiteral("seed"));
    if (!seed.isEmpty() && !BusyStyle::parseSeed(seed))
        check.set(QStringLiteral("seed"), QStringLiteral("Seed must be a whole number"));
}

} // namespace

// Runs the rules for one kind; keys that neither the schema's options nor these rules mention are
// not looked at.
Messages validate(const WidgetConfig& config, WidgetKind kind)
{
    Checker check(config);
    // Must come before the kind's rules: numeric() erases the option message for a number in
    // range, and running this last would put it back.
    check.options(kind.settings());
    switch (kind) {
    case WidgetKind::stats:
        check.numeric(QStringLiteral("refresh"), {0.5, 10}, QStringLiteral("Refresh"));
        check.numeric(QStringLiteral("connections"), {0, 10}, QStringLiteral("Connections"), Whole::int64);
        break;
    case WidgetKind::clocks:
        checkClocks(check);
        break;
    case WidgetKind::nowplaying:
        check.numeric(QStringLiteral("idle"), {3, 600}, QStringLiteral("Idle seconds"));
        break;
    case WidgetKind::weather:
        checkWeather(check);
        break;
    case WidgetKind::ping:
    // Both kinds share one rule, and the kind is passed on because only pulse limits the number of
    // hosts.
    case WidgetKind::pulse:
        checkHostsAndInterval(check, kind);
        break;
    case WidgetKind::cert:
        check.hostList(QStringLiteral("domains"), isDomain, QStringLiteral(" is not a domain like ") + exampleDomain);
        break;
    case WidgetKind::irc:
        checkIrc(check);
        break;
    case WidgetKind::matrix:
        checkMatrix(check);
        break;
    case WidgetKind::radar:
        check.numeric(QStringLiteral("speed"), kSpeed, QStringLiteral("Speed"));
        check.numeric(QStringLiteral("contacts"), {1, 20}, QStringLiteral("Contacts"), Whole::int64);
        break;
    case WidgetKind::globe: {
        check.numeric(QStringLiteral("speed"), kSpeed, QStringLiteral("Speed"));
        const QString target = check.field(QStringLiteral("traceroute"));
        if (!target.isEmpty() && !isSafeHost(target))
            check.set(QStringLiteral("traceroute"), QStringLiteral("Not a valid host name or IP"));
        break;
    }
    case WidgetKind::busy:
        check.numeric(QStringLiteral("speed"), kSpeed, QStringLiteral("Speed"));
        break;
    case WidgetKind::glitch:
        // These pieces are not trimmed, so blanks beside a bar count towards the 60: "a | b" is
        // measured as "a " and " b". The cipher lines and deck names below are trimmed first.
        check.pieceLengths(QStringLiteral("messages"), barSeparated(check.field(QStringLiteral("messages"))), 60,
                           QStringLiteral("Keep each message under 60 characters"));
        break;
    case WidgetKind::glitchpet:
        if (Graphemes::count(check.field(QStringLiteral("name"))) > 16)
            check.set(QStringLiteral("name"), QStringLiteral("Keep the pet name under 16 characters"));
        break;
    case WidgetKind::cipherdrop:
        check.numeric(QStringLiteral("interval"), {5, 120}, QStringLiteral("Rotate interval"), Whole::none, true);
        check.pieceLengths(QStringLiteral("lines"), trimmedPieces(check.field(QStringLiteral("lines"))), 48,
                           QStringLiteral("Keep each line under 48 characters"));
        break;
    case WidgetKind::beatgrid:
        check.numeric(QStringLiteral("bpm"), {40, 200}, QStringLiteral("BPM"), Whole::int64);
        break;
    case WidgetKind::choombas:
        checkChoombas(check);
        break;
    default:
        // The option check is the whole rule for the other kinds.
        break;
    }
    return check.messages();
}

// Returns no value when the text is a number within the range, both bounds included, and otherwise
// the message to show.
std::optional<QString> num(const QString& text, ClosedRange range, const QString& label)
{
    QString decimal = text;
    // Accepts a decimal comma: "0,5" reads as 0.5. It is not a thousands separator, so "1,000"
    // reads as 1, and "1,000.5" ends up with two points and is refused.
    decimal.replace(u',', u'.');
    const std::optional<double> number = readNumber(decimal);
    if (!number)
        return label + QStringLiteral(" must be a number (e.g. ") + describe(range.lower) + u')';
    // An overflowing text such as "1e999" arrives as infinity and fails this test. NaN cannot
    // arrive, because readNumber() accepts no letters but the exponent's.
    if (*number >= range.lower && *number <= range.upper)
        return std::nullopt;
    return label + QStringLiteral(" must be between ") + fmt(range.lower) + QStringLiteral(" and ") + fmt(range.upper) +
           QStringLiteral(" — got ") + fmt(*number);
}

// Writes whole values without a fraction, 90.0 as "90", and others in the shortest form that reads
// back the same, 0.25 as "0.25".
QString fmt(double value)
{
    // 2^63: every whole double below it converts to a 64-bit integer exactly and safely.
    constexpr double int64Bound = 9223372036854775808.0;
    // Infinity and values from the bound up must not reach the cast, whose result would be
    // undefined.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < int64Bound)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Checks the whole text against a fixed grammar before converting: optional sign, digits with an
// optional point, optional exponent. Anything else, blanks included, gives no value.
std::optional<double> readNumber(QStringView text)
{
    qsizetype at = 0;
    // Only measures the run of digits; the caller moves `at`.
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype end = from;
        while (end < text.size() && isAsciiDigit(text[end]))
            ++end;
        return end - from;
    };
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    const qsizetype whole = digitsFrom(at);
    at += whole;
    qsizetype fraction = 0;
    if (at < text.size() && text[at] == u'.') {
        ++at;
        fraction = digitsFrom(at);
        at += fraction;
    }
    // One side of the point is enough: ".5" and "5." pass, while "." and "+" do not.
    if (whole + fraction == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        const qsizetype exponent = digitsFrom(at);
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused rather than read
        // as 1.
        if (exponent == 0)
            return std::nullopt;
        at += exponent;
    }
    // Refuses leftovers such as the "x10" of "0x10", which strtod would take as hexadecimal.
    if (at != text.size())
        return std::nullopt;

    // The grammar above is all ASCII, so Latin-1 is exact; strtod in the C locale reads "." whatever the
    // user's locale and turns an overflow into an infinity rather than failing.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray latin = text.toLatin1();
    return strtod_l(latin.constData(), nullptr, cLocale);
}

} // namespace WidgetValidation
