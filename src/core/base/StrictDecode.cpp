/*
 * Turns base64, percent escapes or raw bytes into a value, or into an empty optional with no
 * partial result. The text decoders first rebuild the bytes and then hand them to utf8(), which
 * runs isValidUtf8() before QString::fromUtf8(), because that conversion replaces bad sequences
 * instead of failing. Empty input succeeds with an empty value, so a caller has to test the
 * optional itself and not its content.
 */
#include "core/base/StrictDecode.h"

namespace StrictDecode {

namespace {

// The "=" sign has no value here, so base64() has to count the padding before it asks for digits.
int base64Digit(char16_t ch)
{
    if (ch >= u'A' && ch <= u'Z')
        return ch - u'A';
    if (ch >= u'a' && ch <= u'z')
        return ch - u'a' + 26;
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0' + 52;
    if (ch == u'+')
        return 62;
    if (ch == u'/')
        return 63;
    return -1;
}

} // namespace

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<QByteArray> base64(QStringView text)
{
    const qsizetype length = text.size();
    // This also guarantees that the loop below can read four characters per group without passing
    // the end.
    if (length % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    // "QQ==" gives 2 and "QUI=" gives 1. In "====" only the last two count, and the first then
    // fails as a digit.
    if (length > 0 && text[length - 1] == u'=')
        padding = (length > 1 && text[length - 2] == u'=') ? 2 : 1;

    QByteArray bytes;
    bytes.reserve(length / 4 * 3);
    for (qsizetype start = 0; start < length; start += 4) {
        const bool last = start + 4 == length;
        const qsizetype digits = last ? 4 - padding : 4;
        quint32 group = 0;
        for (qsizetype offset = 0; offset < 4; ++offset) {
            int value = 0;
            if (offset < digits) {
                value = base64Digit(text[start + offset].unicode());
                if (value < 0)
                    return std::nullopt; // includes an "=" anywhere but the final padding
            }
            // Padding positions shift in zeros, so a group has 24 bits whatever its digits. "QUI="
            // is 16, 20, 8 and a zero, which makes 0x414200; three digits carry two bytes, so "AB"
            // comes out.
            group = (group << 6) | quint32(value);
        }
        bytes.append(char((group >> 16) & 0xFF));
        if (digits > 2)
            bytes.append(char((group >> 8) & 0xFF));
        if (digits > 3)
            bytes.append(char(group & 0xFF));
    }
    return bytes;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    qsizetype index = 0;
    while (index < size) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        if (lead < 0x80) {
            ++index;
            continue;
        }
        // Lead byte → sequence length and the allowed range of the second byte (RFC 3629 table), which is
        // what rules out overlong forms, surrogates and values beyond U+10FFFF.
        qsizetype length = 0;
        // The usual continuation range, narrowed below for four lead bytes. ED A0 80 would be the
        // surrogate U+D800: after ED the upper bound is 0x9F, so A0 is refused.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Stray continuation bytes (80 to BF), C0, C1 and F5 to FF end here.
            return false;
        }
        // Has to come before the trailing bytes are read, or a cut sequence would be read past the
        // end.
        if (index + length > size)
            return false;
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        if (second < low || second > high)
            return false;
        for (qsizetype k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[index + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        index += length;
    }
    return true;
}

std::optional<QString> utf8(QByteArrayView bytes)
{
    if (!isValidUtf8(bytes))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

std::optional<QString> base64Text(QStringView text)
{
    const std::optional<QByteArray> bytes = base64(text);
    if (!bytes)
        return std::nullopt;
    return utf8(*bytes);
}

std::optional<QString> percent(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype index = 0;
    while (index < text.size()) {
        if (text[index] != u'%') {
            // Copy the run up to the next escape as UTF-8.
            qsizetype end = index;
            while (end < text.size() && text[end] != u'%')
                ++end;
            bytes.append(text.mid(index, end - index).toUtf8());
            index = end;
            continue;
        }
        // Both digits must exist: in "a%4" the index is 1 and 1 + 2 reaches the size 3, so it
        // fails.
        if (index + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[index + 1]);
        const int low = hexDigit(text[index + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Bytes are gathered first and validated together at the end, since one character can span
        // several escapes: "%C3%A9" is a single "é", and neither byte is valid alone.
        bytes.append(char(high * 16 + low));
        index += 3;
    }
    return utf8(bytes);
}

} // namespace StrictDecode
