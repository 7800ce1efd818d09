// Lines on their way to the server, pastes, the reconnect schedule and the transcript row's kinds.
#include "core/chat/IrcOutbound.h"

#include "core/chat/IrcConfig.h"
#include "core/chat/IrcReconnect.h"
#include "core/chat/IrcTranscriptRow.h"

#include <QTextBoundaryFinder>
#include <cmath>
#include <gtest/gtest.h>

namespace {

qsizetype utf8(const QString& text)
{
    return text.toUtf8().size();
}

// The finder runs over the whole text, because the end of a prefix taken alone is a boundary by
// definition and would prove nothing. prefix.size() is a valid position since both count UTF-16
// units.
bool endsOnCharacterBoundary(const QString& whole, const QString& prefix)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    finder.setPosition(prefix.size());
    return whole.startsWith(prefix) && finder.isAtBoundary();
}

// Twelve ASCII bytes, which leaves 498 of the 510 for the text.
const QString head = QStringLiteral("PRIVMSG #a :");

} // namespace

TEST(IrcOutbound, SanitisesLines)
{
    struct Case {
        const char* name;
        QString line;
        std::optional<QString> sent;
    };
    const QString ascii510 = QStringLiteral("PRIVMSG #a :") + QString(498, u'x');
    // Only text after " :" may be shortened, so 511 bytes without it are refused. For the accented
    // row, 498 free bytes hold 249 letters of two bytes each. In the last row 508 bytes plus " :"
    // already make 510, so the whole tail goes and an empty trailing part is sent.
    const Case cases[] = {
        {"CR LF cannot start a second command", "PRIVMSG #a :hi\r\nQUIT", QStringLiteral("PRIVMSG #a :hiQUIT")},
        {"NUL is removed", QStringLiteral("PRIVMSG #a :a") + QChar(0) + "b", QStringLiteral("PRIVMSG #a :ab")},
        {"empty", "", std::nullopt},
        {"only forbidden characters", QStringLiteral("\r\n") + QChar(0), std::nullopt},
        {"510 bytes pass", ascii510, ascii510},
        {"511 bytes without trailing text", QString(511, u'x'), std::nullopt},
        {"600 x are cut to 510 bytes", head + QString(600, u'x'), head + QString(498, u'x')},
        {"600 e-acute are cut to 249", head + QString(600, u'\u00e9'), head + QString(249, u'\u00e9')},
        // A head that is itself over the limit cannot be brought under it: refused, not sent long.
        {"an over-long head is refused", QStringLiteral("PRIVMSG #") + QString(520, u'c') + " :hi", std::nullopt},
        {"a head of exactly 510 bytes", QString(508, u'c') + " :tail", QString(508, u'c') + " :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sent = IrcOutbound::sanitizeLine(c.line);
        EXPECT_EQ(sent, c.sent);
        if (sent) {
            EXPECT_LE(utf8(*sent), IrcConfig::maxLineBytes);
        }
    }
}

TEST(IrcOutbound, CutsOnCharacterBoundaries)
{
    struct Case {
        const char* name;
        QString character; // repeated or placed to straddle the limit
        qsizetype lead;    // ASCII bytes before it
    };
    // Each lead makes the character start within the limit and end beyond it. With the 12-byte
    // head, the family starts after 497 bytes and takes 18, ending at 515. The letter starts after
    // 507 and takes 5, ending at 512. A changed head or limit needs new leads.
    const Case cases[] = {
        {"4-byte emoji straddling byte 510", QStringLiteral("\U0001F600"), 496},
        {"emoji with a skin tone", QStringLiteral("\U0001F44D\U0001F3FD"), 495},
        {"family joined by ZWJ", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 485},
        {"letter with combining marks", QStringLiteral("e\u0301\u0323"), 495},
        {"flag", QStringLiteral("\U0001F1EB\U0001F1F7"), 495},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = head + QString(c.lead, u'x') + c.character + QString(40, u'y');
        const auto sent = IrcOutbound::sanitizeLine(line);
        ASSERT_TRUE(sent);
        EXPECT_LE(utf8(*sent), IrcConfig::maxLineBytes);
        // Guards against cutting too much: no more than the straddling character may be lost. For
        // the 4-byte emoji the result must exceed 506 bytes, and it has 508.
        EXPECT_GT(utf8(*sent), IrcConfig::maxLineBytes - utf8(c.character));
        EXPECT_TRUE(endsOnCharacterBoundary(line, *sent));
    }
    const QString straddling = head + QString(496, u'x') + QStringLiteral("\U0001F600") + QString(20, u'y');
    const auto sent = IrcOutbound::sanitizeLine(straddling);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, head + QString(496, u'x'));
    EXPECT_EQ(utf8(*sent), 508);

    // A limit of zero or less gives an empty string. With 3 bytes for two 2-byte letters, one
    // letter fits and the spare byte stays unused.
    EXPECT_EQ(IrcOutbound::truncateUTF8(QStringLiteral("abc"), 0), QString());
    EXPECT_EQ(IrcOutbound::truncateUTF8(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    EXPECT_EQ(IrcOutbound::truncateUTF8(QStringLiteral("abc"), -4), QString());
    EXPECT_EQ(IrcOutbound::truncateUTF8(QStringLiteral("\u00e9\u00e9"), 3), QStringLiteral("\u00e9"));
}

TEST(IrcOutbound, SplitsAndCapsPastes)
{
    struct Case {
        const char* name;
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"mixed breaks", QStringLiteral(" a \r\n\r\n b\u2028c") + QChar(0) + "d ", {"a", "b", "cd"}},
        {"only blanks", "   \n\t\n", {}},
        {"VT, FF, NEL and paragraph separator", "1\u000b2\u000c3\u00854\u20295\r6", {"1", "2", "3", "4", "5", "6"}},
        {"inner spaces stay", "  two  words\u3000", {"two  words"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IrcOutbound::splitUserMessages(c.text), c.lines);
    }
    // The flag tells that lines were left out, not that the cap was reached: seven lines set it,
    // exactly five do not.
    EXPECT_EQ(IrcOutbound::cappedPaste(QStringLiteral("1\n2\n3\n4\n5\n6\n7")),
              (IrcOutbound::CappedPaste{{"1", "2", "3", "4", "5"}, true}));
    EXPECT_EQ(IrcOutbound::cappedPaste(QStringLiteral("1\n2\n3\n4\n5")),
              (IrcOutbound::CappedPaste{{"1", "2", "3", "4", "5"}, false}));
    EXPECT_EQ(IrcOutbound::cappedPaste(QStringLiteral("\n \n")), IrcOutbound::CappedPaste{});
    EXPECT_EQ(IrcOutbound::pastePaceNanos, 500'000'000u);
}

TEST(IrcReconnect, BacksOffToACeiling)
{
    struct Case {
        int attempt;
        double base;
    };
    // Attempts below 1 use the first step, and from the sixth on the base stays at 60.
    const Case cases[] = {{-3, 2}, {0, 2}, {1, 2}, {2, 5}, {3, 10}, {4, 20}, {5, 40}, {6, 60}, {7, 60}, {100, 60}};
    for (const Case& c : cases)
        EXPECT_EQ(IrcReconnect::baseDelay(c.attempt), c.base) << c.attempt;
    EXPECT_EQ(IrcReconnect::maxAttempts, 10);
}

TEST(IrcReconnect, JitterOnlyLengthens)
{
    struct Case {
        int attempt;
        double jitter;
        double draw;
        double delay;
    };
    // The delay is base * (1 + jitter * draw), with jitter held between 0 and 1. For attempt 2
    // that is 5 * (1 + 0.25 * 0.999) = 6.24875, and a jitter of 5 counts as 1 and gives 10. NaN
    // counts as no jitter. The ceiling limits the base alone, so attempt 6 can reach 67.5.
    const Case cases[] = {
        {2, 0.25, 0.999, 6.24875}, {2, 5, 1, 10},        {2, -1, 1, 5},
        {1, 0.25, 0, 2},           {6, 0.25, 0.5, 67.5}, {2, std::nan(""), 1, 5},
    };
    for (const Case& c : cases) {
        int calls = 0;
        const double delay = IrcReconnect::delay(c.attempt, c.jitter, [&] {
            ++calls;
            return c.draw;
        });
        EXPECT_DOUBLE_EQ(delay, c.delay) << c.attempt << " " << c.jitter;
        // The draw is taken exactly once even when the jitter is zero, negative or NaN and cannot
        // affect the result.
        EXPECT_EQ(calls, 1);
    }
}

TEST(IrcReconnect, FatalAuthenticationReplies)
{
    for (const char* fatal : {"464", "465", "904", "905", "906", "907"})
        EXPECT_TRUE(IrcReconnect::isFatalAuth(QString::fromLatin1(fatal))) << fatal;
    // The code must match exactly: " 464" is not trimmed and "4640" does not match by its start.
    // 433, a nickname in use, is not an authentication failure.
    for (const char* other : {"433", "ERROR", " 464", "", "4640", "001"})
        EXPECT_FALSE(IrcReconnect::isFatalAuth(QString::fromLatin1(other))) << other;
}

TEST(IrcTranscriptRow, KindsByRawValue)
{
    using Kind = IrcTranscriptRow::Kind;
    // The round trip keeps the two mappings in step; a kind added to one of them alone would not
    // come back.
    for (const Kind kind : {Kind::system, Kind::privmsg, Kind::notice, Kind::raw})
        EXPECT_EQ(IrcTranscriptRow::kindFromRawValue(IrcTranscriptRow::rawValue(kind)), kind);
    EXPECT_EQ(IrcTranscriptRow::kindFromRawValue(u"notice"), Kind::notice);
    EXPECT_EQ(IrcTranscriptRow::kindFromRawValue(u"NOTICE"), std::nullopt);
    EXPECT_EQ(IrcTranscriptRow::kindFromRawValue(u""), std::nullopt);

    const IrcTranscriptRow row{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), Kind::privmsg, "hi"};
    IrcTranscriptRow other = row;
    EXPECT_EQ(row, other);
    // The id takes part in equality, so two rows with the same time, kind and text still differ.
    other.id = QUuid::createUuid();
    EXPECT_NE(row, other);
}
