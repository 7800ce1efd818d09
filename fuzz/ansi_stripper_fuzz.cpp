// Feeds terminal output to the session log's stripper in two ways.
//
// Arbitrary bytes, whole and cut into two reads at a place the first byte picks: the unfinished line
// never passes the cut length, and the cut into reads changes nothing. The second byte picks a short
// cut length, so that short inputs reach it (the program's own, 64 KiB, took tens of megabytes of input
// per run to reach).
//
// Output as programs write it, built from the same bytes: lines of text between colour changes, charset
// and keypad switches, bells, and strings (DCS, SOS, PM, APC, OSC) with any payload, ended every way a
// terminal accepts (ST, BEL for OSC, CAN, SUB, ESC and the next sequence) or not at all. The lines the
// stripper keeps must be the text the terminal engine shows for it.
#include "core/term/ANSIStripper.h"
#include "vt/screen/Terminal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr int kColumns = 120;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Output a program could write, with only what moves no text: the shown lines never wrap.
QByteArray programOutput(Bytes in)
{
    enum class Open { none, string, osc }; // a string left unterminated takes what follows
    Open open = Open::none;
    QByteArray out;
    int column = 0;
    while (!in.done()) {
        switch (in.next() % 8) {
        case 0:
        case 1: { // a word
            const int length = 1 + in.next() % 12;
            if (open == Open::none && column + length >= kColumns) {
                out += "\r\n";
                column = 0;
            }
            for (int k = 0; k < length; ++k)
                out += char('a' + in.next() % 26);
            if (open == Open::none)
                column += length;
            break;
        }
        case 2:
            out += "\r\n";
            if (open == Open::none)
                column = 0;
            break;
        case 3:
            out += in.next() % 2 ? "\x1b[1;31m" : "\x1b[0m";
            open = Open::none;
            break;
        case 4:
            if (in.next() % 2) {
                out += '\x07';
                open = open == Open::osc ? Open::none : open;
            } else {
                out += "\x1b(B";
                open = Open::none;
            }
            break;
        default: { // a string
            static constexpr char kIntroducers[] = {'P', 'X', '^', '_', ']'};
            const char introducer = kIntroducers[in.next() % 5];
            const bool osc = introducer == ']';
            out += '\x1b';
            out += introducer;
            const int length = in.next() % 24;
            for (int k = 0; k < length; ++k) {
                const char b = char(in.next());
                // Anything but what ends the string, and no ESC, which ends it whatever follows.
                const bool ends = b == '\x1b' || b == '\x18' || b == '\x1a' || (osc && b == '\x07');
                out += ends ? 'x' : b;
            }
            switch (in.next() % 10) {
            case 0:
                out += "\x1b\\";
                break;
            case 1:
                out += osc ? "\x07" : "\x07\x1b\\"; // a BEL inside a DCS is data
                break;
            case 2:
                out += '\x18';
                break;
            case 3:
                out += '\x1a';
                break;
            case 4:
                out += "\x1b[0m";
                break;
            case 5:
                out += "\x1b(B";
                break;
            case 6:
                out += "\x1b=";
                break;
            case 7:
                out += "\x1b]0;title\x07";
                break;
            default:
                open = osc ? Open::osc : Open::string; // what follows belongs to it until it ends
                continue;
            }
            open = Open::none;
            break;
        }
        }
    }
    return out;
}

// The lines the engine shows, scrollback included, without the blank rows under the last one.
QStringList shownLines(const QByteArray& output)
{
    vt::Terminal terminal(kColumns, 24, 100000);
    terminal.write(std::string_view(output.constData(), size_t(output.size())));
    QStringList lines = QString::fromStdString(terminal.bufferText()).split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList keptLines(const QByteArray& output)
{
    ANSIStripper stripper;
    QString text = stripper.feed(output);
    text += QString::fromUtf8(stripper.line); // the unfinished line, which the screen shows as well
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    ANSIStripper whole;
    whole.lineCap = 4 + data[1] % 125;
    ANSIStripper split = whole;
    const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(data[0]) % bytes.size();

    const QString wholeOut = whole.feed(bytes);
    require(whole.line.size() <= whole.lineCap);
    QString splitOut = split.feed(QByteArrayView(bytes).first(cut));
    require(split.line.size() <= split.lineCap);
    splitOut += split.feed(QByteArrayView(bytes).sliced(cut));
    require(split.line.size() <= split.lineCap);
    require(whole.line == split.line && whole.s == split.s && whole.cr == split.cr);
    require(wholeOut == splitOut);
    // Fed again after the first run, as a session keeps feeding one stripper.
    require(whole.feed(bytes) == split.feed(bytes) && whole.line == split.line);

    const QByteArray output = programOutput(Bytes(data, size));
    require(keptLines(output) == shownLines(output));
    return 0;
}
