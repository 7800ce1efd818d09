/*
 * Feeds terminal output to ANSIStripper and checks three things: the finished lines that feed
 * returns, the unfinished bytes left in line, and the parser state in s. All three live in the
 * stripper between calls, so a sequence, a character or a line may be spread over several chunks.
 * Hand-written cases fix the text rules and the state transitions, recorded streams check them
 * together under different cuts, and the last tests cover the line length limit and reset.
 */
#include "core/term/ANSIStripper.h"

#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using State = ANSIStripper::State;

// The path is joined from string literals at compile time, so QUORTERM_FIXTURES has to be a
// literal itself. A fatal assertion cannot be used in a function that returns a value; after a
// failed open the result is empty, and the caller stops on that.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QUORTERM_FIXTURES "/replay/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Expected texts are written as UTF-8 bytes, so the result is brought into the same form before
// comparing.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Everything the chunks finish, fed one after another into one stripper.
std::string strip(ANSIStripper& stripper, const std::vector<QByteArray>& chunks)
{
    QString out;
    for (const QByteArray& chunk : chunks)
        out += stripper.feed(chunk);
    return utf8(out);
}

} // namespace

TEST(ANSIStripper, TextRules)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        std::string lines;
        QByteArray pending;
    };
    // A carriage return does not clear the line at once. The old text goes when the next printable
    // byte arrives, so "abc\r\n" keeps abc, while "old\r", a colour sequence and "new\n" leave
    // new. Some literals are split in two because a hex escape takes in each hex digit that
    // follows: \xa9 directly before an a would be read as one longer escape. The row with a zero
    // byte passes its length, 10, since the zero would otherwise end the string.
    const Case cases[] = {
        {"crlf becomes lf", {"one\r\ntwo\r\n"}, "one\ntwo\n", ""},
        {"progress rewritten in place is logged once", {"10%\r50%\r", "100%\n"}, "100%\n", ""},
        {"cr before lf keeps the line", {"abc\r\n"}, "abc\n", ""},
        {"cr then erase then new text", {"abc\r\x1b[Kxyz\n"}, "xyz\n", ""},
        {"cr waits for a printable byte across chunks", {"old\r", "\x1b[1m", "new\n"}, "new\n", ""},
        {"backspace removes one character", {"ab\bc\n"}, "ac\n", ""},
        {"backspace removes both bytes of e acute", {"x\xc3\xa9\b\n"}, "x\n", ""},
        {"backspace after ascii keeps the character before",
         {"\xc3\xa9"
          "a\b\n"},
         "\xc3\xa9\n",
         ""},
        {"backspace removes a four-byte character", {"a\xf0\x9f\x98\x80\b\n"}, "a\n", ""},
        {"backspace on an empty line does nothing", {"\b\bab\n"}, "ab\n", ""},
        {"tab is kept", {"a\tb\n"}, "a\tb\n", ""},
        {"other controls and del are dropped",
         {QByteArray("a\x00\x07\x0b\x0c\x0e\x1f\x7f"
                     "b\n",
                     10)},
         "ab\n",
         ""},
        {"colour sequences leave the word", {"\x1b[1;31mword\x1b[0m\n"}, "word\n", ""},
        {"csi swallows control bytes until its final", {"\x1b[3\n1mred\n"}, "red\n", ""},
        {"title ended by bel", {"\x1b]0;title\x07x\n"}, "x\n", ""},
        {"title ended by esc backslash", {"\x1b]0;title\x1b\\x\n"}, "x\n", ""},
        {"esc and another byte end an osc and start a sequence", {"\x1b]0;a\x1b[1mb\n"}, "b\n", ""},
        {"esc inside osc starts a new string", {"\x1b]0;a\x1bXb\nc\x1b\\d\n"}, "d\n", ""},
        {"dcs with bel inside", {"\x1bPq#0\x07still\x1b\\after\n"}, "after\n", ""},
        {"esc and another byte end a dcs",
         {"\x1bPa\x1b"
          "7b\n"},
         "b\n",
         ""},
        {"esc inside dcs starts a new string", {"\x1bPa\x1b_b\x1b\\y\n"}, "y\n", ""},
        {"an unterminated dcs ends at the next sequence",
         {"before-dcs\n\x1bPq#0;2;0;0;0\n", "\x1b", "cafter-dcs-marker\n"},
         "before-dcs\nafter-dcs-marker\n",
         ""},
        {"can and sub end strings", {"\x1bPq\x18x\x1b]0;t\x1ay\x1b_z\x1a!\x1b^\x18?\n"}, "xy!?\n", ""},
        {"sos pm apc", {"\x1bXs\x1b\\\x1b^p\x1b\\\x1b_a\x1b\\z\n"}, "z\n", ""},
        {"charset designation", {"\x1b(Bx\x1b)0y\n"}, "xy\n", ""},
        {"two-byte escapes",
         {"\x1b"
          "7a\x1b"
          "8b\x1b=c\x1b>\n"},
         "abc\n",
         ""},
        {"sequence split across chunks", {"a\x1b", "[3", "1mb\x1b]0;t", "it\x1b", "\\c\n"}, "abc\n", ""},
        {"utf-8 split across chunks is logged intact", {"caf\xc3", "\xa9\n"}, "caf\xc3\xa9\n", ""},
        {"invalid utf-8 becomes a replacement character",
         {"a\xff"
          "b\n"},
         "a\xef\xbf\xbd"
         "b\n",
         ""},
        {"unfinished line stays pending", {"one\ntwo"}, "one\n", "two"},
        {"empty lines", {"\n\r\n\n"}, "\n\n\n", ""},
    };
    for (const Case& c : cases) {
        ANSIStripper stripper;
        EXPECT_EQ(strip(stripper, c.chunks), c.lines) << c.name;
        EXPECT_EQ(stripper.line, c.pending) << c.name;
        // Even the row with pending text ends in the text state: an unfinished line is kept in
        // line, not in the state.
        EXPECT_EQ(stripper.s, State::text) << c.name;
    }
}

TEST(ANSIStripper, StateTable)
{
    struct Case {
        State from;
        unsigned char byte;
        State to;
    };
    // After an ESC inside a string, the next byte is read as if it followed a plain ESC: 0x58
    // opens a new string, 0x5B a csi, 0x37 returns to text. BEL ends an osc but not a str, while
    // 0x18 and 0x1A end both. A csi absorbs control bytes, ESC included, until a final byte,
    // tested at 0x40, 0x6D and 0x7E; 0x7F is not final.
    const Case cases[] = {
        {State::text, 0x1B, State::esc},          {State::esc, 0x50, State::str},
        {State::esc, 0x58, State::str},           {State::esc, 0x5E, State::str},
        {State::esc, 0x5F, State::str},           {State::esc, 0x5B, State::csi},
        {State::esc, 0x5D, State::osc},           {State::esc, 0x20, State::escInter},
        {State::esc, 0x28, State::escInter},      {State::esc, 0x2F, State::escInter},
        {State::esc, 0x37, State::text},          {State::esc, 0x1B, State::text},
        {State::esc, 0x0A, State::text},          {State::csi, 0x40, State::text},
        {State::csi, 0x6D, State::text},          {State::csi, 0x7E, State::text},
        {State::csi, 0x3B, State::csi},           {State::csi, 0x3F, State::csi},
        {State::csi, 0x0A, State::csi},           {State::csi, 0x1B, State::csi},
        {State::csi, 0x7F, State::csi},           {State::osc, 0x07, State::text},
        {State::osc, 0x1B, State::oscEsc},        {State::osc, 0x41, State::osc},
        {State::osc, 0x0A, State::osc},           {State::osc, 0x18, State::text},
        {State::osc, 0x1A, State::text},          {State::oscEsc, 0x5C, State::text},
        {State::oscEsc, 0x58, State::str},        {State::oscEsc, 0x5D, State::osc},
        {State::oscEsc, 0x5B, State::csi},        {State::oscEsc, 0x1B, State::text},
        {State::oscEsc, 0x18, State::text},       {State::oscEsc, 0x37, State::text},
        {State::str, 0x1B, State::strEsc},        {State::str, 0x07, State::str},
        {State::str, 0x41, State::str},           {State::str, 0x18, State::text},
        {State::str, 0x1A, State::text},          {State::strEsc, 0x5C, State::text},
        {State::strEsc, 0x50, State::str},        {State::strEsc, 0x5D, State::osc},
        {State::strEsc, 0x28, State::escInter},   {State::strEsc, 0x07, State::text},
        {State::strEsc, 0x1B, State::text},       {State::strEsc, 0x63, State::text},
        {State::escInter, 0x20, State::escInter}, {State::escInter, 0x2F, State::escInter},
        {State::escInter, 0x42, State::text},     {State::escInter, 0x0A, State::text},
    };
    for (const Case& c : cases) {
        ANSIStripper stripper;
        // Pending text is put in place first, so a byte that leaked into the line or erased part
        // of it would show.
        stripper.line = "kept";
        // Setting the state directly tests one transition alone, without the bytes that would
        // normally lead there.
        stripper.s = c.from;
        // One byte is fed from each state. A newline after ESC, for example, returns to text but
        // finishes no line, so out stays empty.
        const QString out = stripper.feed(QByteArrayView(reinterpret_cast<const char*>(&c.byte), 1));
        EXPECT_EQ(stripper.s, c.to) << int(c.from) << " " << int(c.byte);
        EXPECT_TRUE(out.isEmpty()) << int(c.from) << " " << int(c.byte);
        EXPECT_EQ(stripper.line, "kept") << int(c.from) << " " << int(c.byte); // outside text, bytes leave no trace
    }
}

TEST(ANSIStripper, CapturedStreams)
{
    struct Case {
        const char* file;
        std::string lines;
        std::string pendingStart; // the pending line begins with this ...
        std::string pendingEnd;   // ... and ends with this
    };
    std::string paged;
    for (int i = 1; i <= 46; ++i)
        paged += "line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " of the paged file\n";
    const Case cases[] = {
        // Prompt with colours, bracketed paste and a backspace; the PROMPT_SP filler is overwritten.
        {"zsh.bin", "quor demo # echo hi\nhi\nquor demo # exit\n", "", ""},
        {"ls.bin", "archive.tar  docs  latest  notes.txt  paged.txt  run.sh  small.txt  src\n", "", ""},
        {"less.bin", paged, ":", ":"},
        // Cursor motion, an OSC colour query ended by BEL and a DCS ended by ESC backslash.
        {"vim.bin", "\"small.txt\" 3L, 39B\xe2\x96\xbd             first line\n", "second line        indented third~",
         "1,1            All2,3,1-8:q"},
        {"htop.bin", "", "18807 root        20", "F9Kill  F10Quit"},
    };
    for (const Case& c : cases) {
        const QByteArray stream = fixture(c.file);
        // A missing recording stops the test here. With no bytes the loop over cuts would not run
        // at all and so would prove nothing.
        ASSERT_FALSE(stream.isEmpty()) << c.file;
        ANSIStripper whole;
        EXPECT_EQ(strip(whole, {stream}), c.lines) << c.file;
        // The recordings of full-screen programs leave a long pending line, so just its start and
        // end are compared. Two empty expectations match whatever is pending.
        const std::string pending = whole.line.toStdString();
        EXPECT_TRUE(pending.starts_with(c.pendingStart)) << c.file << ": " << pending;
        EXPECT_TRUE(pending.ends_with(c.pendingEnd)) << c.file << ": " << pending;

        // The pty may cut a stream anywhere: every cut into two reads gives the same log.
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            ANSIStripper split;
            // Fatal on purpose: a fault in carrying state over would otherwise be reported again
            // at cut after cut. The pending line is compared as well, because a cut could damage
            // it while the finished lines stay right.
            ASSERT_EQ(strip(split, {stream.left(cut), stream.mid(cut)}), c.lines) << c.file << " cut at " << cut;
            ASSERT_EQ(split.line, whole.line) << c.file << " cut at " << cut;
        }
        // Feeding single bytes puts a chunk boundary inside each sequence and multi-byte character
        // at once, which a single cut cannot do.
        ANSIStripper bytewise;
        QString out;
        for (const char b : stream)
            out += bytewise.feed(QByteArrayView(&b, 1));
        EXPECT_EQ(utf8(out), c.lines) << c.file;
    }
}

TEST(ANSIStripper, LongLinesAreCutAtTheLimit)
{
    struct Case {
        const char* name;
        QByteArray unit; // repeated until 70,000 bytes
    };
    // Tabs are kept in the line, so they have to count towards the limit like printable bytes. The
    // last row also sets a pending carriage return before each tab.
    const Case cases[] = {
        {"printable", "x"},
        {"tabs", "\t"},
        {"tabs and text", "\tx"},
        {"tabs after a carriage return", "\r\t"},
    };
    for (const Case& c : cases) {
        ANSIStripper stripper;
        QByteArray input;
        while (input.size() < 70000)
            input += c.unit;
        const QString out = stripper.feed(input);
        // The rest after the last cut must obey the limit too, not just the lines already handed
        // out.
        EXPECT_LE(stripper.line.size(), ANSIStripper::maxLineBytes) << c.name;
        // size() counts UTF-16 units, which equals the byte count here because the input is plain
        // ASCII.
        for (const QString& line : out.split(u'\n'))
            EXPECT_LE(line.size(), ANSIStripper::maxLineBytes) << c.name;
    }
    ANSIStripper stripper;
    const QString out = stripper.feed(QByteArray(70000, 'x'));
    // Reaching the limit ends the line with an inserted newline and loses nothing: of 70,000
    // bytes, 65,536 come out and 70,000 - 65,536 = 4,464 stay pending.
    EXPECT_EQ(out, QString(65536, u'x') + u'\n');
    EXPECT_EQ(stripper.line, QByteArray(4464, 'x'));
}

TEST(ANSIStripper, LongLinesAreCutBetweenCharacters)
{
    struct Case {
        const char* name;
        QByteArray character; // placed so that it straddles the limit
    };
    const Case cases[] = {
        {"two bytes", "\xc3\xa9"},
        {"three bytes", "\xe2\x96\xae"},
        {"four bytes", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        // Tries each split inside the character: a three-byte one is placed with 1 and then 2 of
        // its bytes under the limit.
        for (qsizetype before = 1; before < c.character.size(); ++before) {
            // `before` bytes of the character fit under the limit, the rest come after it.
            const QByteArray prefix(ANSIStripper::maxLineBytes - before, 'x');
            ANSIStripper stripper;
            QString out = stripper.feed(prefix + c.character + "tail\n");
            EXPECT_FALSE(out.contains(QChar::ReplacementCharacter)) << c.name << " " << before;
            const QStringList lines = out.split(u'\n');
            // The parts are the prefix, the character with its tail, and the empty string after
            // the final newline. The cut moves back to the start of the character, so the first
            // line may be up to three bytes shorter than the limit.
            ASSERT_EQ(lines.size(), 3) << c.name << " " << before;
            EXPECT_EQ(lines[0], QString::fromUtf8(prefix)) << c.name << " " << before;
            EXPECT_EQ(lines[1], QString::fromUtf8(c.character + "tail")) << c.name << " " << before;
        }
    }
    // A character that ends exactly at the limit is not held back.
    ANSIStripper exact;
    const QString out = exact.feed(QByteArray(ANSIStripper::maxLineBytes - 2, 'x') + "\xc3\xa9");
    // The line is finished within the same feed call, without waiting for another byte to show
    // that the character is complete.
    EXPECT_EQ(out, QString(ANSIStripper::maxLineBytes - 2, u'x') + QStringLiteral("\u00e9\n"));
    EXPECT_TRUE(exact.line.isEmpty());
}

TEST(ANSIStripper, ResetForgetsEverything)
{
    ANSIStripper stripper;
    // Moves all three parts of the state off their defaults: text in line, a pending carriage
    // return in cr, and an open osc in s.
    stripper.feed("half\r\x1b]0;ti");
    ASSERT_EQ(stripper.s, State::osc);
    stripper.reset();
    EXPECT_EQ(stripper.s, State::text);
    EXPECT_TRUE(stripper.line.isEmpty());
    EXPECT_FALSE(stripper.cr);
    // With the osc still open these bytes would be swallowed as the rest of the title, and no line
    // would come out.
    EXPECT_EQ(stripper.feed("tle\n"), QStringLiteral("tle\n"));
}
