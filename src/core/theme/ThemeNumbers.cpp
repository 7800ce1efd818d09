/*
 * Turns doubles into the text used in messages and in theme files. Both public functions deal with
 * non-finite values first, then share shortest(), which takes the digits and exponent from
 * std::to_chars and lays them out itself. Its `integral` flag lets messageText() add ".0" while
 * jsonText() leaves whole numbers bare.
 */
#include "core/theme/ThemeNumbers.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

// Both bounds apply to the decimal exponent: 0.0001 (exponent -4) stays plain, 1e16 (exponent 16)
// does not.
constexpr int kLowestPlainExponent = -4;
constexpr int kFirstExponentForm = 16;

// The shortest round-trip digits in plain or exponent form; `integral` tells whether the plain form
// came out without a fractional part.
std::string shortest(double value, bool& integral)
{
    integral = false;
    if (value == 0.0) {
        integral = true;
        return "0";
    }
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return "0";
    const std::string text(buffer, end);
    // "-1.2345e+03": sign, digits around the point, exponent after "e".
    const std::size_t ePos = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    // For 1234.5 the digits are now "12345" and the exponent is 3.
    const int exponent = std::stoi(text.substr(ePos + 1));

    std::string out = negative ? "-" : "";
    if (exponent < kLowestPlainExponent || exponent >= kFirstExponentForm) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        // The exponent is padded to two digits, so 1.5e-7 gives "1.5e-07".
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    if (exponent < 0) {
        // 0.00012 has digits "12" and exponent -4: three zeros follow the point.
        out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        return out;
    }
    // Digits before the point: 1234.5 has exponent 3, so four of its five digits come first.
    const std::size_t whole = std::size_t(exponent) + 1;
    if (digits.size() <= whole) {
        integral = true;
        out += digits + std::string(whole - digits.size(), '0');
        return out;
    }
    out += digits.substr(0, whole) + "." + digits.substr(whole);
    return out;
}

} // namespace

QString ThemeNumbers::messageText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    bool integral = false;
    std::string text = shortest(value, integral);
    // Exponent form never sets the flag, so 1e20 stays "1e+20" without a misplaced ".0".
    if (integral)
        text += ".0";
    return QString::fromStdString(text);
}

std::optional<QByteArray> ThemeNumbers::jsonText(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    bool integral = false;
    return QByteArray::fromStdString(shortest(value, integral));
}
