/*
 * Checks how headlines are taken from RSS and Atom bytes and turned into one line of plain text.
 * Fixture files stand for whole feeds, and short inline documents cover broken, oversized and
 * nested input. Where the input breaks off, the titles read up to that point are expected to be
 * kept.
 */
#include "core/chat/FeedTitleParser.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads a sample from the fixtures folder set at build time. EXPECT is used because ASSERT needs a
// function that returns void; if the file does not open, the failure is recorded and the caller
// goes on with empty bytes.
QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(QUORTERM_FIXTURES "/chat/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

} // namespace

TEST(FeedTitleParser, RssItemsUpToTheLimitWithoutTheChannelTitle)
{
    const QStringList titles = FeedTitleParser::titles(fixture("feed-rss.xml"), 15);
    // Stops here on a wrong count, since first() and last() need a list that is not empty.
    ASSERT_EQ(titles.size(), 15);
    EXPECT_EQ(titles.first(), "Item 1 headline");
    EXPECT_EQ(titles.last(), "Item 15 headline");
    EXPECT_FALSE(titles.contains("Channel Title Never Shown"));
}

TEST(FeedTitleParser, AtomEntriesCleaned)
{
    EXPECT_EQ(FeedTitleParser::titles(fixture("feed-atom.xml"), 15),
              QStringList({"Grid down in Watson", "Arasaka & Militech merge", "Line break"}));
}

TEST(FeedTitleParser, NotAFeed)
{
    struct Case {
        QByteArray data;
    };
    // The last row does hold a title, but it belongs to the channel and not to an item.
    const Case cases[] = {{fixture("page.html")}, {""}, {"not xml at all"}, {"<rss><channel><title>x</title>"}};
    for (const Case& c : cases)
        EXPECT_TRUE(FeedTitleParser::titles(c.data, 15).isEmpty()) << c.data.toStdString();
}

TEST(FeedTitleParser, KeepsTitlesBeforeMalformedInputAndPastTheCap)
{
    // The second title is closed by the wrong tag and is dropped, while the finished first one
    // stays.
    EXPECT_EQ(FeedTitleParser::titles("<rss><item><title>One</title></item><item><title>Two</oops>", 15),
              QStringList({"One"}));
    // External entities are not resolved, so nothing from the file system comes through.
    EXPECT_TRUE(FeedTitleParser::titles("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM "
                                        "\"file:///etc/passwd\">]><rss><item><title>&x;</title></item></rss>",
                                        15)
                    .join("")
                    .indexOf("root") < 0);
    // The blanks alone fill maxBytes, so "Late" lies past the cap and is not read. The cut also
    // leaves the document unclosed, which must not cost the title already found.
    QByteArray big = "<rss><channel><item><title>Early</title></item>";
    big += QByteArray(FeedTitleParser::maxBytes, ' ');
    big += "<item><title>Late</title></item></channel></rss>";
    EXPECT_EQ(FeedTitleParser::titles(big, 15), QStringList({"Early"}));
    // Nested titled elements inside an item each count.
    EXPECT_EQ(FeedTitleParser::titles("<rss><item><title>A</title><media><title>B</title></media></item>"
                                      "<atom:entry><title>C</title></atom:entry></rss>",
                                      15),
              QStringList({"A", "B"}));
}

TEST(FeedTitleParser, Clean)
{
    struct Case {
        QString raw;
        QString expected;
    };
    const QString longTitle(200, QLatin1Char('x'));
    // Tags go, runs of white space become one blank and the ends are trimmed, including the
    // no-break space U+00A0. The limit is 140 characters with the ellipsis counted: 140 stay
    // whole, while 200 are cut to 139 plus the ellipsis.
    const Case cases[] = {
        {"<b>Bold</b>\n words  two", "Bold words two"},
        {"one\ntwo", "one two"},
        {"tab\there\r\nend", "tab here end"},
        {"  \t spaced \u00a0 ", "spaced"},
        {"<>", ""},
        {longTitle, QString(139, QLatin1Char('x')) + QStringLiteral("…")},
        {QString(140, QLatin1Char('y')), QString(140, QLatin1Char('y'))},
        // Format characters are controls too: an override cannot make "exe.pdf" read "fdp.exe".
        {QStringLiteral(u"Invoice \u202Eexe.pdf\u202C ready"), "Invoice exe.pdf ready"},
        {QStringLiteral(u"\u2066a\u2069b\u200Bc\uFEFFd\u00ADe"), "abcde"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedTitleParser::clean(c.raw), c.expected) << c.raw.toStdString();
    EXPECT_EQ(FeedTitleParser::clean(longTitle).size(), 140);
}
