#include "core/widgetkit/WidgetValidation.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace WidgetValidation {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Swift-style default text of a double, which always shows a fraction ("0.0", "3.0", "-90.0").
QString describe(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf") && !text.contains(u"nan"))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

std::optional<QString> num(const QString& text, ClosedRange range, const QString& label, bool whole)
{
    QString decimal = text;
    decimal.replace(u',', u'.');
    const std::optional<double> number = readNumber(decimal);
    if (!number)
        return label + QStringLiteral(" must be a number (e.g. ") + (whole ? fmt(range.lower) : describe(range.lower)) +
               u')';
    if (*number >= range.lower && *number <= range.upper)
        return std::nullopt;
    // What the user typed, not a rendering of its value ("1e400", not "inf").
    return label + QStringLiteral(" must be between ") + fmt(range.lower) + QStringLiteral(" and ") + fmt(range.upper) +
           QStringLiteral(" — got ") + text;
}

QString fmt(double value)
{
    // 2^63: every whole double below it converts to a 64-bit integer exactly and safely.
    constexpr double int64Bound = 9223372036854775808.0;
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < int64Bound)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> readNumber(QStringView text)
{
    qsizetype at = 0;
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
    if (whole + fraction == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        const qsizetype exponent = digitsFrom(at);
        if (exponent == 0)
            return std::nullopt;
        at += exponent;
    }
    if (at != text.size())
        return std::nullopt;

    // The grammar above is all ASCII, so Latin-1 is exact; strtod in the C locale reads "." whatever the
    // user's locale and turns an overflow into an infinity rather than failing.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray latin = text.toLatin1();
    return strtod_l(latin.constData(), nullptr, cLocale);
}

} // namespace WidgetValidation
