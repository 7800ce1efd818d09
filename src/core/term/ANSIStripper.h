#pragma once
// Turns a terminal's raw output into the plain lines a session log keeps: escape sequences are
// removed, a carriage return lets the next printable byte start the line over (so a progress counter
// is logged once, as its last state), backspace takes back one character, and only lines finished by
// a line feed come out. State carries over from one chunk to the next, so sequences and UTF-8
// characters may be split anywhere.
//
//   text --ESC--> esc --[--> csi --final 0x40-0x7E--> text
//                     --]--> osc --BEL, CAN, SUB or ESC \--> text
//                     --P X ^ _--> str (DCS, SOS, PM, APC) --CAN, SUB or ESC \--> text
//   in osc and str, ESC followed by anything but a backslash ends the string and starts a new
//   sequence, as the terminal reads it
//                     --0x20-0x2F--> escInter --other--> text
//                     --other--> text
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct ANSIStripper {
    enum class State { text, esc, csi, osc, oscEsc, str, strEsc, escInter };

    // A pending line is cut (and written as a line of its own) when it reaches this many bytes, so
    // output without line feeds cannot grow it without bound.
    static constexpr qsizetype maxLineBytes = 65536;
    // This stripper's cut length (at least 4, one whole character); the fuzzer picks a short one so that
    // a short input reaches it.
    qsizetype lineCap = maxLineBytes;

    State s = State::text;
    QByteArray line; // raw UTF-8 of the unfinished line
    bool cr = false; // a carriage return is waiting for the next printable byte

    // The lines these bytes finished, each with its line feed, decoded as UTF-8 (bad sequences become
    // U+FFFD). Empty when no line was finished.
    QString feed(QByteArrayView bytes);

    // Back to the state at creation.
    void reset();

private:
    void appendPrintable(char b, QByteArray& out);
};
