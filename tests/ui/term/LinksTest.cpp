/*
 * Checks that URLs are picked out of a line of text as spans and looked up by column, and that the
 * parameters of a hyperlink escape sequence are split into keys and values.
 */
#include "ui/term/Links.h"

#include <gtest/gtest.h>

TEST(Links, UrlsAreFoundAndTrimmed)
{
    struct Case {
        QString line;
        QStringList urls;
    };
    // Closing punctuation is dropped, but a bracket that closes one opened inside the URL stays.
    const Case cases[] = {
        {"see https://example.org/a?b=1#c now", {"https://example.org/a?b=1#c"}},
        {"(http://x.io/path) and file:///etc/hosts.", {"http://x.io/path", "file:///etc/hosts"}},
        {"wiki https://en.wikipedia.org/wiki/Foo_(bar), ok", {"https://en.wikipedia.org/wiki/Foo_(bar)"}},
        {"mail mailto:me@example.org!", {"mailto:me@example.org"}},
        {"<https://a.b/c>", {"https://a.b/c"}},
        {"HTTPS://UPPER.CASE/x", {"HTTPS://UPPER.CASE/x"}},
        {"no scheme www.example.org or ftp://old.site", {}},
        {"bare http:// and mailto: are not links", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const Links::Span& s : Links::findUrls(c.line)) {
            got << s.url;
            EXPECT_EQ(c.line.mid(s.from, s.to - s.from), s.url);
        }
        EXPECT_EQ(got, c.urls) << c.line.toStdString();
    }
}

TEST(Links, UrlAtFindsTheUrlUnderAPosition)
{
    const QString line = "a https://x.org/p b";
    EXPECT_FALSE(Links::urlAt(line, 0).has_value());
    EXPECT_EQ(Links::urlAt(line, 2)->url, "https://x.org/p");
    // The URL starts at 2 and is 15 characters long, so it covers 2 to 16 and 17 is already
    // outside.
    EXPECT_EQ(Links::urlAt(line, 16)->url, "https://x.org/p");
    EXPECT_FALSE(Links::urlAt(line, 17).has_value());
}

TEST(Links, Osc8ParametersBecomeAMap)
{
    // Colons part the fields and the first = ends the key; a field without = or with an empty key
    // is dropped.
    EXPECT_EQ(Links::parseParams("id=42:foo=bar=baz:junk::=x"),
              (QMap<QString, QString>{{"id", "42"}, {"foo", "bar=baz"}}));
    EXPECT_TRUE(Links::parseParams("").isEmpty());
}
