#include "core/term/ANSIStripper.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCan = 0x18;
constexpr char kSub = 0x1A;

bool printable(unsigned char b)
{
    return (b >= 0x20 && b <= 0x7E) || b >= 0x80;
}

bool continuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

// Bytes of the UTF-8 sequence a lead byte opens; 1 for ASCII and for bytes that open nothing valid,
// which the decoder replaces on their own.
int sequenceLength(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    return 1;
}

// Where to cut a full line so that a character whose bytes are still arriving is not split: before
// an incomplete sequence at the end, else at the end.
qsizetype characterBoundary(const QByteArray& line)
{
    const qsizetype size = line.size();
    qsizetype i = size - 1;
    int trailing = 0;
    while (i >= 0 && trailing < 3 && continuation(uchar(line[i]))) {
        --i;
        ++trailing;
    }
    if (i > 0 && sequenceLength(uchar(line[i])) > trailing + 1)
        return i;
    return size;
}

} // namespace

void ANSIStripper::reset()
{
    s = State::text;
    line.truncate(0);
    cr = false;
}

void ANSIStripper::appendPrintable(char b, QByteArray& out)
{
    line.append(b);
    if (line.size() < lineCap)
        return;
    const qsizetype cut = characterBoundary(line);
    out.append(line.constData(), cut);
    out.append('\n');
    line.remove(0, cut);
}

QString ANSIStripper::feed(QByteArrayView bytes)
{
    QByteArray out;
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = uchar(data[i]);
        switch (s) {
        case State::text:
            if (printable(b)) {
                if (cr) {
                    line.truncate(0);
                    cr = false;
                }
                appendPrintable(char(b), out);
                break;
            }
            switch (b) {
            case 0x08:
                while (!line.isEmpty() && continuation(uchar(line.back())))
                    line.chop(1);
                if (!line.isEmpty())
                    line.chop(1);
                break;
            case 0x09:
                appendPrintable(char(b), out); // kept as it is, and cut like any other byte
                break;
            case 0x0A:
                out.append(line);
                out.append('\n');
                line.truncate(0); // keeps the allocation for the next line
                cr = false;
                break;
            case 0x0D:
                cr = true;
                break;
            case kEsc:
                s = State::esc;
                break;
            default:
                break; // other C0 controls and DEL leave no trace
            }
            break;
        case State::esc:
            if (b == 0x50 || b == 0x58 || b == 0x5E || b == 0x5F)
                s = State::str;
            else if (b == 0x5B)
                s = State::csi;
            else if (b == 0x5D)
                s = State::osc;
            else if (b >= 0x20 && b <= 0x2F)
                s = State::escInter;
            else
                s = State::text;
            break;
        case State::csi:
            if (b >= 0x40 && b <= 0x7E)
                s = State::text;
            break;
        case State::osc:
            if (b == 0x07 || b == kCan || b == kSub)
                s = State::text;
            else if (b == kEsc)
                s = State::oscEsc;
            break;
        case State::str:
            // A BEL is part of a DCS (sixel data holds them); only ST, CAN and SUB end it.
            if (b == kCan || b == kSub)
                s = State::text;
            else if (b == kEsc)
                s = State::strEsc;
            break;
        case State::oscEsc:
        case State::strEsc:
            // ESC ends the string whatever follows, as the terminal itself reads it: with a backslash
            // it was the terminator, with any other byte it starts the next sequence. Otherwise an
            // unterminated string (any binary file on the screen) would swallow the rest of the log.
            if (b == 0x5C) {
                s = State::text;
            } else {
                s = State::esc;
                --i; // the byte is read again as the one after ESC
            }
            break;
        case State::escInter:
            if (b < 0x20 || b > 0x2F)
                s = State::text;
            break;
        }
    }
    if (out.isEmpty())
        return {};
    return QString::fromUtf8(out);
}
