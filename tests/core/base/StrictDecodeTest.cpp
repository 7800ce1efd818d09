/*
 * Runs tables of good and bad input through strict decoders for Base64, UTF-8, percent escapes and
 * single hex digits. Bad input has to be refused as a whole, with nullopt, false or -1, and not
 * decoded in part. Base64 text goes through two of these steps in a row, so it is tested for a
 * failure in either one.
 */
#include "core/base/StrictDecode.h"

#include "core/shell/ShellPrinters.h"

#include <gtest/gtest.h>

// Prints the bytes as spaced hex, so "ls" shows as "6c 73" and control bytes stay readable. The
// quotes keep an empty array, shown as "", apart from "none".
inline void PrintTo(const std::optional<QByteArray>& bytes, std::ostream* os)
{
    if (bytes)
        *os << '"' << bytes->toHex(' ').toStdString() << '"';
    else
        *os << "none";
}

TEST(StrictDecode, Base64AcceptsOnlyPaddedStandardAlphabet)
{
    // An expected nullopt means refused, which is not the same as the empty array that empty text
    // decodes to.
    struct Case {
        const char* name;
        QString text;
        std::optional<QByteArray> expected;
    };
    // Four digits carry three bytes: bHMt is 27, 7, 12, 45, whose 24 bits regroup to 6c 73 2d,
    // "ls-". One pad leaves two bytes and two pads leave one. The row that starts with a NUL
    // passes its length of 4, since a plain literal would end at that NUL.
    const std::vector<Case> cases{
        {"empty", "", QByteArray()},
        {"no padding needed", "bHMt", QByteArray("ls-")},
        {"one pad", "bHM=", QByteArray("ls")},
        {"two pads", "bA==", QByteArray("l")},
        {"plus and slash", "+/+/", QByteArray("\xfb\xff\xbf")},
        {"all bytes survive", QString::fromLatin1(QByteArray("\x00\x01\xfe\xff", 4).toBase64()),
         QByteArray("\x00\x01\xfe\xff", 4)},
        {"missing padding", "bHM", std::nullopt},
        {"missing both pads", "bA", std::nullopt},
        {"too much padding", "b===", std::nullopt},
        {"padding only", "====", std::nullopt},
        {"padding in the middle", "bA==bHMt", std::nullopt},
        {"padding then digit", "bH=t", std::nullopt},
        {"blank", "bHM= ", std::nullopt},
        {"inner blank", "bH M=", std::nullopt},
        {"line break", "bHMt\nbHMt", std::nullopt},
        {"URL-safe alphabet", "-_-_", std::nullopt},
        {"non-ASCII letter", QStringLiteral("bHM\u00e9"), std::nullopt},
    };
    for (const Case& row : cases) {
        // Adds the row's name to a failure, which would otherwise show just the two values.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StrictDecode::base64(row.text), row.expected);
    }
}

TEST(StrictDecode, Utf8RejectsEveryIllFormedSequence)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    // Several valid rows sit on an edge: f4 8f bf bf is U+10FFFF, and ed 9f bf is U+D7FF, the last
    // value before the surrogates. The overlong rows spell a small value with too many bytes: c0
    // af, e0 80 af and f0 80 80 af all carry 2f, and c1 bf carries 7f.
    const std::vector<Case> cases{
        {"empty", "", true},
        {"ASCII with NUL", QByteArray("a\0b", 3), true},
        {"two bytes", "\xc3\xa9", true},
        {"three bytes", "\xe2\x9c\x93", true},
        {"four bytes", "\xf0\x9f\x98\x80", true},
        {"highest scalar", "\xf4\x8f\xbf\xbf", true},
        {"last before surrogates", "\xed\x9f\xbf", true},
        {"lone continuation", "\x80", false},
        {"overlong two bytes", "\xc0\xaf", false},
        {"overlong C1", "\xc1\xbf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"overlong four bytes", "\xf0\x80\x80\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"F5 lead", "\xf5\x80\x80\x80", false},
        {"FF byte", "\xff", false},
        {"cut two-byte sequence", "ab\xc3", false},
        {"cut four-byte sequence", "\xf0\x9f\x98", false},
        {"bad continuation", "\xe2\x28\xa1", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The yes-or-no check and the decoder have to agree on every row.
        EXPECT_EQ(StrictDecode::isValidUtf8(row.bytes), row.valid);
        EXPECT_EQ(StrictDecode::utf8(row.bytes).has_value(), row.valid);
    }
    EXPECT_EQ(StrictDecode::utf8(QByteArray("\xe2\x9c\x93 ok")), QStringLiteral("\u2713 ok"));
}

TEST(StrictDecode, Base64TextNeedsBothSteps)
{
    EXPECT_EQ(StrictDecode::base64Text(QString::fromLatin1(QStringLiteral("ls -la ✓").toUtf8().toBase64())),
              QStringLiteral("ls -la ✓"));
    // The blank is outside the alphabet, so the Base64 step already fails.
    EXPECT_EQ(StrictDecode::base64Text(u"ls -la"), std::nullopt);
    // This Base64 is well formed but decodes to the byte ff, so it is the UTF-8 step that fails.
    EXPECT_EQ(StrictDecode::base64Text(QString::fromLatin1(QByteArray("\xff").toBase64())), std::nullopt);
}

TEST(StrictDecode, PercentDetectsMalformedEscapes)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> expected;
    };
    // Escapes become bytes first and text second: %C3%A9 gives c3 a9, which reads as é, while %C3
    // alone leaves a cut sequence and the whole text is refused.
    const std::vector<Case> cases{
        {"no escapes", "/tmp/plain", QStringLiteral("/tmp/plain")},
        {"blank", "/My%20Dir", QStringLiteral("/My Dir")},
        {"lower-case hex", "/a%2fb", QStringLiteral("/a/b")},
        {"UTF-8 sequence", "/caf%C3%A9", QStringLiteral("/caf\u00e9")},
        {"raw non-ASCII kept", QStringLiteral("/caf\u00e9%20x"), QStringLiteral("/caf\u00e9 x")},
        {"percent sign", "/100%25", QStringLiteral("/100%")},
        {"line feed", "/a%0Ab", QStringLiteral("/a\nb")},
        {"not hex", "/a%ZZ", std::nullopt},
        {"one digit then end", "/a%2", std::nullopt},
        {"percent at end", "/a%", std::nullopt},
        {"one hex digit", "/a%2G", std::nullopt},
        {"escapes not UTF-8", "/a%FF", std::nullopt},
        {"cut UTF-8 sequence", "/a%C3", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StrictDecode::percent(row.text), row.expected);
    }
}

TEST(StrictDecode, HexDigitTakesAsciiDigitsOnly)
{
    struct Case {
        char16_t c;
        int expected;
    };
    // The ranges are tested at both ends and just outside: '/' and ':' enclose the digits, '@' and
    // 'G' the capitals, '`' and 'g' the small letters. U+FF10 and U+FF26 are the fullwidth 0 and F
    // and U+0663 is an Arabic-Indic 3, which a general Unicode digit test could let through.
    const Case cases[] = {
        {u'0', 0},  {u'9', 9},   {u'a', 10},      {u'f', 15},      {u'A', 10},      {u'F', 15},
        {u'g', -1}, {u'G', -1},  {u'/', -1},      {u':', -1},      {u'@', -1},      {u'`', -1},
        {u' ', -1}, {u'\0', -1}, {u'\uFF26', -1}, {u'\uFF10', -1}, {u'\u0663', -1}, {u'x', -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrictDecode::hexDigit(QChar(c.c)), c.expected) << "U+" << std::hex << int(c.c);
}
