/*
 * Checks a widget's settings and collects one message per key, a later one replacing an earlier
 * one. options() has to run before the numeric checks, which overwrite or remove what it left; run
 * afterwards, it would refuse an in-range number that is no preset. The list checks stop at the
 * first bad item and return whether all passed, but do not clear a message already there.
 */
#include "core/widgetkit/WidgetChecker.h"

#include "core/base/Csv.h"
#include "core/base/Graphemes.h"

#include <cstdint>
#include <limits>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Decimal digits after an optional sign (only "+" for unsigned types), fitting the type.
bool isWhole(QStringView text, WidgetChecker::Whole type)
{
    using Whole = WidgetChecker::Whole;
    bool negative = false;
    if (text.startsWith(u'+')) {
        text = text.mid(1);
    } else if (text.startsWith(u'-') && type == Whole::int64) {
        // For uint16 a "-" is not stripped, so the digit loop below refuses it.
        negative = true;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return false;
    // The negative int64 range reaches one further than the positive one, hence the extra 1 on the
    // magnitude.
    const std::uint64_t limit = type == Whole::uint16 ? 65535u
                                : negative            ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                                      : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        const std::uint64_t digit = c.unicode() - u'0';
        // Tests before multiplying, so the value cannot wrap. With limit 65535 and value 6553, a
        // next digit 5 passes (65530 / 10 = 6553), while 6 fails (65529 / 10 = 6552).
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

} // namespace

QString WidgetChecker::field(const QString& key) const
{
    return trimmedBlanks(m_config.value(key));
}

void WidgetChecker::options(const QList<WidgetSetting>& schema)
{
    for (const WidgetSetting& setting : schema) {
        if (setting.options.isEmpty())
            continue;
        const QString text = field(setting.key);
        // The comparison is exact, including letter case.
        if (!text.isEmpty() && !setting.options.contains(text))
            m_messages.insert(setting.key, QStringLiteral("Choose one of: ") + setting.options.join(u", "));
    }
}

void WidgetChecker::numeric(const QString& key, WidgetValidation::ClosedRange range, const QString& label, Whole whole,
                            bool unitSuffix)
{
    QString text = field(key);
    // Returns before the removal below, so a blank field leaves the messages untouched.
    if (text.isEmpty())
        return;
    // With the suffix allowed, "30s" is checked as "30".
    if (unitSuffix && text.endsWith(u's'))
        text.chop(1);
    std::optional<QString> message = WidgetValidation::num(text, range, label, whole != Whole::none);
    // Only asked when num() has no complaint, so its message takes precedence over this one.
    if (!message && whole != Whole::none && !isWhole(text, whole))
        message = label + QStringLiteral(" must be a whole number");
    if (message)
        m_messages.insert(key, *message);
    else
        m_messages.remove(key);
}

void WidgetChecker::wholeNumeric(const QString& key, WidgetValidation::ClosedRange range, const QString& label,
                                 Whole whole)
{
    numeric(key, range, label, whole);
    // Reads the field afresh and swaps a decimal comma for a point, so "1,5" is tested as "1.5".
    // The insert must follow numeric() to replace its message.
    QString decimal = field(key);
    decimal.replace(u',', u'.');
    if (!decimal.isEmpty() && !WidgetValidation::readNumber(decimal))
        m_messages.insert(key, label + QStringLiteral(" must be a number (e.g. ") + WidgetValidation::fmt(range.lower) +
                                   u')');
}

bool WidgetChecker::hostList(const QString& key, bool (*accept)(const QString&), const QString& suffix)
{
    for (const QString& item : csv(field(key))) {
        if (!accept(item)) {
            set(key, quoted(item) + suffix);
            return false;
        }
    }
    return true;
}

bool WidgetChecker::pieceLengths(const QString& key, const QStringList& pieces, qsizetype limit, const QString& message)
{
    for (const QString& piece : pieces) {
        // A piece of exactly `limit` characters passes.
        if (Graphemes::count(piece) > limit) {
            set(key, message);
            return false;
        }
    }
    return true;
}

QString WidgetChecker::quoted(const QString& text)
{
    return u'"' + text + u'"';
}

QStringList WidgetChecker::barSeparated(const QString& text)
{
    // Only truly empty pieces are skipped: "a||b| " gives "a", "b" and " ", the last of which
    // trimmedPieces() then drops.
    return text.split(u'|', Qt::SkipEmptyParts);
}

QStringList WidgetChecker::trimmedPieces(const QString& text)
{
    QStringList pieces;
    for (const QString& piece : barSeparated(text))
        if (const QString trimmed = trimmedBlanks(piece); !trimmed.isEmpty())
            pieces << trimmed;
    return pieces;
}
