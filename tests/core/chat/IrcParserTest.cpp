// Framing the server's byte stream into lines and splitting a line into its parts.
#include "core/chat/IrcParser.h"

#include "ChatPrinters.h"
#include "core/chat/IrcConfig.h"

#include <gtest/gtest.h>

namespace {

// Stops at the first zero byte, so it suits only literals without one.
QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

} // namespace

TEST(IrcParser, FramesBytesIntoLines)
{
    struct Case {
        const char* name;
        QByteArray input;
        QStringList lines;
        // What must stay in the buffer for the next read, after the finished lines are taken out.
        QByteArray left;
    };
    // The 8192-byte limit applies to the content, without the line end and without the added sign.
    // In the cut-character row 8191 bytes and a 2-byte letter make 8193, so the letter goes whole.
    // Unfinished input may wait up to 65536 bytes; beyond that it is cut and handed out without a
    // line feed. The "\xff" literal is split from "A" because a hex escape would otherwise take
    // the A as another digit.
    const Case cases[] = {
        {"two lines and a tail", bytes("PING :a\r\nPING :b\r\nPAR"), {"PING :a", "PING :b"}, "PAR"},
        {"only one CR is stripped", bytes("A\r\r\n"), {"A\r"}, ""},
        {"empty lines are kept", bytes("\n\n"), {"", ""}, ""},
        {"a bare CR is not a line end", bytes("A\rB\n"), {"A\rB"}, ""},
        {"invalid UTF-8 is repaired",
         QByteArray("\xff"
                    "A\n"),
         {QStringLiteral("\uFFFDA")},
         ""},
        {"no line feed, nothing taken", bytes("PRIVMSG #a :hal"), {}, "PRIVMSG #a :hal"},
        {"8192 bytes are kept", QByteArray(8192, 'x') + "\n", {QString(8192, u'x')}, ""},
        {"8192 bytes and a CR are kept", QByteArray(8192, 'x') + "\r\n", {QString(8192, u'x')}, ""},
        {"8193 bytes come cut, with a sign, and the next line whole",
         QByteArray(8193, 'x') + "\nPING :next\n",
         {QString(8192, u'x') + u'\u2026', "PING :next"},
         ""},
        {"a cut inside a character leaves all of it out",
         QByteArray(8191, 'x') + "\xc3\xa9\n",
         {QString(8191, u'x') + u'\u2026'},
         ""},
        {"65536 unfinished bytes stay", QByteArray(65536, 'y'), {}, QByteArray(65536, 'y')},
        {"70000 unfinished bytes come cut at once", QByteArray(70000, 'y'), {QString(8192, u'y') + u'\u2026'}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IrcReadBuffer buffer{c.input};
        EXPECT_EQ(IrcParser::drainLines(buffer), c.lines);
        EXPECT_EQ(buffer.bytes, c.left);
    }
}

TEST(IrcParser, LinesMayArriveInPieces)
{
    IrcReadBuffer buffer;
    QStringList lines;
    const QByteArray stream = ":srv 001 me :Welcome \xc3\xa9t\xc3\xa9\r\nPING :x\r\n";
    // One byte at a time separates the two bytes of each accented letter and the CR from its LF.
    // Text must therefore be decoded only once the line is complete, or the halves would turn into
    // replacement characters.
    for (const char byte : stream) {
        buffer.bytes.append(byte);
        lines << IrcParser::drainLines(buffer);
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral(":srv 001 me :Welcome \u00e9t\u00e9"), "PING :x"}));
    EXPECT_TRUE(buffer.bytes.isEmpty());
}

// A runaway line comes cut once: its tail, arriving later, must not be read as a command of its own.
TEST(IrcParser, TheTailOfARunawayLineIsNotALine)
{
    IrcReadBuffer buffer{QByteArray(70000, 'y')};
    EXPECT_EQ(IrcParser::drainLines(buffer), QStringList{QString(8192, u'y') + u'\u2026'});
    EXPECT_TRUE(buffer.bytes.isEmpty());

    // The bytes were empty after the cut, so the memory of being inside a runaway line is held
    // elsewhere in the buffer object. A caller must keep using the same object; a fresh one would
    // take this tail for a new line.
    buffer.bytes = "yyyy";
    EXPECT_TRUE(IrcParser::drainLines(buffer).isEmpty());
    EXPECT_LE(buffer.bytes.size(), IrcConfig::maxReadBufferBytes);

    // The first line feed ends the runaway line, so "QUIT :injected" is dropped with it and
    // reading resumes at the next line.
    buffer.bytes += "QUIT :injected\r\nPING :after\r\n";
    EXPECT_EQ(IrcParser::drainLines(buffer), QStringList{"PING :after"});
    // Skipping ends with that one line and does not swallow later ones.
    buffer.bytes = "PING :again\r\n";
    EXPECT_EQ(IrcParser::drainLines(buffer), QStringList{"PING :again"});
}

TEST(IrcParser, UnboundedInputStaysBounded)
{
    IrcReadBuffer buffer;
    const QByteArray chunk(4096, 'z');
    QStringList lines;
    // Sixteen chunks make 65536 bytes and may wait; the seventeenth passes the limit and brings
    // out the cut line. The remaining chunks belong to the same unfinished line and add nothing.
    for (int i = 0; i < 100; ++i) {
        buffer.bytes += chunk;
        lines << IrcParser::drainLines(buffer);
        ASSERT_LE(buffer.bytes.size(), IrcConfig::maxReadBufferBytes);
    }
    // One line for all of it, its head cut.
    EXPECT_EQ(lines, QStringList{QString(8192, u'z') + u'\u2026'});
}

TEST(IrcParser, FramesText)
{
    QString buffer = QStringLiteral("a\r\n\nb\r\r\nlong") + QString(70000, u'x');
    EXPECT_EQ(IrcParser::drainLines(buffer), (QStringList{"a", "", "b\r"}));
    // The four letters of "long" and the 70000 x stay as the unfinished rest.
    EXPECT_EQ(buffer.size(), 70004); // no limits for text
}

TEST(IrcParser, ParsesLines)
{
    struct Case {
        QString line;
        // Empty when the line holds no command: it is blank, or a prefix stands alone.
        std::optional<IrcLine> parsed;
    };
    // No prefix at all, which differs from the empty prefix that ": CMD x" yields.
    const std::optional<QString> none;
    const Case cases[] = {
        {":nick!user@host PRIVMSG #chan :hello :world",
         IrcLine{QStringLiteral("nick!user@host"), "PRIVMSG", {"#chan", "hello :world"}}},
        {"ping :server1", IrcLine{none, "PING", {"server1"}}},
        {"PRIVMSG #a :", IrcLine{none, "PRIVMSG", {"#a", ""}}},
        {"PRIVMSG   #a   b", IrcLine{none, "PRIVMSG", {"#a", "b"}}},
        {"  NOTICE x", IrcLine{none, "NOTICE", {"x"}}},
        {": CMD x", IrcLine{QString(""), "CMD", {"x"}}},
        {":server1 001 me :Welcome", IrcLine{QStringLiteral("server1"), "001", {"me", "Welcome"}}},
        {":srv    433 * me :Nickname is already in use\r",
         IrcLine{QStringLiteral("srv"), "433", {"*", "me", "Nickname is already in use"}}},
        {"PRIVMSG #a : spaced  out ", IrcLine{none, "PRIVMSG", {"#a", " spaced  out "}}},
        {"QUIT", IrcLine{none, "QUIT", {}}},
        // Message tags get no special handling.
        {"@time=1 :n!u@h PRIVMSG #c :hi", IrcLine{none, "@TIME=1", {"n!u@h PRIVMSG #c :hi"}}},
        // A CTCP request is an ordinary trailing parameter; its 0x01 marks stay in the text.
        {":a!b@c PRIVMSG me :\x01VERSION\x01", IrcLine{QStringLiteral("a!b@c"), "PRIVMSG", {"me", "\x01VERSION\x01"}}},
        {"privmsg #a :stra\u00dfe", IrcLine{none, "PRIVMSG", {"#a", QStringLiteral("stra\u00dfe")}}},
        {"stra\u00dfe x", IrcLine{none, QStringLiteral("STRASSE"), {"x"}}},
        // A colon carrying a combining mark is a different character: no trailing part starts there.
        {"PRIVMSG #a :\u0301x", IrcLine{none, "PRIVMSG", {"#a", QStringLiteral(":\u0301x")}}},
        {" :abc", std::nullopt},
        {":server", std::nullopt},
        {":server    ", std::nullopt},
        {"", std::nullopt},
        {"\r", std::nullopt},
        {"    ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(IrcParser::parse(c.line), c.parsed);
    }
}

TEST(IrcParser, NickAndTrailing)
{
    struct Case {
        const char* line;
        std::optional<QString> nick;
        std::optional<QString> trailing;
    };
    // The nick is the part before "!", and a prefix without one is taken whole, as in "nick@host".
    // An empty part before "!" is passed over, so "!u@h" gives "u@h", while a lone "!" comes back
    // itself. trailing is the last parameter even when no colon marked it, so "PRIVMSG #a" gives
    // "#a".
    const Case cases[] = {
        {":nick!user@host PRIVMSG #chan :hello", QStringLiteral("nick"), QStringLiteral("hello")},
        {":server1 001 me :Welcome", QStringLiteral("server1"), QStringLiteral("Welcome")},
        {":nick@host NOTICE x", QStringLiteral("nick@host"), QStringLiteral("x")},
        {": CMD x", QString(""), QStringLiteral("x")},
        {":! CMD", QStringLiteral("!"), std::nullopt},
        {":!u@h CMD", QStringLiteral("u@h"), std::nullopt},
        {"PRIVMSG #a", std::nullopt, QStringLiteral("#a")},
        {"QUIT", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = IrcParser::parse(QString::fromUtf8(c.line));
        // Stops here on a failed parse, since the next lines dereference the result.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->nick(), c.nick);
        EXPECT_EQ(parsed->trailing(), c.trailing);
    }
}
