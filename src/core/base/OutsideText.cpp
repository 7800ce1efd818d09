#include "core/base/OutsideText.h"

#include <QChar>

namespace OutsideText {

namespace {

constexpr char16_t esc = 0x1B;
constexpr char16_t bel = 0x07;
constexpr char16_t st = 0x9C; // C1 string terminator

bool isBreak(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == 0x0B || c == 0x0C || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The end of a control string (OSC, DCS, …) that starts at `i`: after BEL (OSC only), ESC \ or ST.
qsizetype skipString(QStringView text, qsizetype i, bool bellEnds)
{
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == st || (bellEnds && c == bel))
            return i + 1;
        if (c == esc && i + 1 < text.size() && text[i + 1] == u'\\')
            return i + 2;
    }
    return i;
}

// The end of a CSI whose parameters start at `i`: parameters and intermediates, then one final byte.
qsizetype skipCsi(QStringView text, qsizetype i)
{
    while (i < text.size() && text[i].unicode() >= 0x20 && text[i].unicode() <= 0x3F)
        ++i;
    if (i < text.size() && text[i].unicode() >= 0x40 && text[i].unicode() <= 0x7E)
        ++i;
    return i;
}

// Where what begins with the introducer at `i` (ESC or a C1 introducer) ends.
qsizetype skipSequence(QStringView text, qsizetype i)
{
    char16_t kind = text[i].unicode();
    ++i;
    if (kind == esc) {
        if (i >= text.size())
            return i;
        const char16_t next = text[i].unicode();
        // ESC followed by a 7-bit form of a C1 introducer.
        if (next == u'[' || next == u']' || next == u'P' || next == u'X' || next == u'^' || next == u'_') {
            kind = char16_t(next + 0x40);
            ++i;
        } else {
            while (i < text.size() && text[i].unicode() >= 0x20 && text[i].unicode() <= 0x2F)
                ++i;
            return i < text.size() && text[i].unicode() >= 0x30 && text[i].unicode() <= 0x7E ? i + 1 : i;
        }
    }
    switch (kind) {
    case 0x9B:
        return skipCsi(text, i);
    case 0x9D:
        return skipString(text, i, true);
    case 0x90:
    case 0x98:
    case 0x9E:
    case 0x9F:
        return skipString(text, i, false);
    default:
        return i; // any other C1 control stands alone
    }
}

} // namespace

bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

bool isControl(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

QString clean(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool spaced = false; // breaks since the last character written: one space stands for them all
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c == esc || (c >= 0x80 && c <= 0x9F && c != 0x85)) {
            i = skipSequence(text, i);
            continue;
        }
        ++i;
        if (isBreak(c)) {
            spaced = !out.isEmpty();
            continue;
        }
        if (c < 0x20 || c == 0x7F || isBidiControl(c))
            continue;
        if (spaced)
            out += u' ';
        spaced = false;
        out += QChar(c);
    }
    return out;
}

QString cleanLines(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (start > 0)
            out += u'\n';
        // A tab indents a line of code: it stays a space even at the start.
        QString line = text.mid(start, end - start).toString();
        line.replace(u'\t', u' ');
        out += clean(line);
        start = end + 1;
    }
    return out;
}

QString withoutEscapes(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c == esc) {
            i = skipSequence(text, i);
            continue;
        }
        out += QChar(c);
        ++i;
    }
    return out;
}

QString forButton(QStringView text)
{
    QString out = clean(text);
    out.replace(u'&', QStringLiteral("&&"));
    return out;
}

} // namespace OutsideText
