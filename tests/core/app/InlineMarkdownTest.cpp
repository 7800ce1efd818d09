/*
 * Pins how inline markdown becomes rich text: bold, italics, code and backslash escapes are
 * converted, HTML characters are escaped, and block syntax such as lists and headings stays plain.
 * Unbalanced marks make parse() return nothing, while toRichText() falls back to the escaped
 * source.
 */
#include "core/app/InlineMarkdown.h"

#include <gtest/gtest.h>

namespace {
// Strips the wrapper that keeps repeated spaces visible, so the tables need only the inner HTML.
// The 7 is the length of the closing span tag.
QString body(const QString& rich)
{
    const QString open = "<span style=\"white-space: pre-wrap;\">";
    EXPECT_TRUE(rich.startsWith(open) && rich.endsWith("</span>")) << rich.toStdString();
    return rich.mid(open.size(), rich.size() - open.size() - 7);
}
} // namespace

TEST(InlineMarkdown, ReadsBoldItalicsAndCode)
{
    struct Case {
        const char* text;
        const char* html; // nullptr: cannot be read
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"**bold** and *it*", "<b>bold</b> and <i>it</i>"},
        {"**a *b* c**", "<b>a <i>b</i> c</b>"},
        {"`tabname NAME` now", "<code>tabname NAME</code> now"},
        {"`**not bold**`", "<code>**not bold**</code>"},
        {"`<name>|list`", "<code>&lt;name&gt;|list</code>"},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"two  spaces", "two  spaces"},
        {"\\*literal\\*", "*literal*"},
        {"- not a list", "- not a list"},
        {"# not a heading", "# not a heading"},
        {"**open", nullptr},
        {"*open", nullptr},
        {"`open", nullptr},
        {"**a *b** c*", nullptr},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto rich = InlineMarkdown::parse(QString::fromUtf8(c.text));
        // A null html in the row must go with an empty result; an empty text is readable and gives
        // an empty body.
        ASSERT_EQ(rich.has_value(), c.html != nullptr);
        if (rich) {
            EXPECT_EQ(body(*rich), QString::fromUtf8(c.html));
        }
    }
}

TEST(InlineMarkdown, ShowsAnUnreadableTextExactlyAsWritten)
{
    EXPECT_EQ(body(InlineMarkdown::toRichText("**half <b>bold")), "**half &lt;b&gt;bold");
    EXPECT_EQ(body(InlineMarkdown::toRichText("**whole**")), "<b>whole</b>");
}
