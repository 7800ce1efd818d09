// Credential lines are masked; everything shown is cleaned of formatting, controls and hidden marks.
#include "core/chat/IrcRedaction.h"

#include <gtest/gtest.h>

// Checks the redaction functions on plain strings, with no fixture or shared state. The tests go
// from the verb sets to the decision that a line is sensitive, and then to what is shown: redact
// gives either a fixed mask or the cleaned line.
TEST(IrcRedaction, VerbSets)
{
    // The exact sizes are pinned, so a verb added to or taken from either set has to be changed
    // here too.
    EXPECT_EQ(IrcRedaction::nickServSecretVerbs().size(), 17);
    EXPECT_EQ(IrcRedaction::nickServPublicVerbs().size(), 5);
    // The verb has to match as a whole word: arguments may follow it, but IDENTIFYX is not
    // IDENTIFY.
    EXPECT_TRUE(IrcRedaction::nickServSecretVerb(QStringLiteral("SET ENFORCE ON")));
    EXPECT_FALSE(IrcRedaction::nickServSecretVerb(QStringLiteral("IDENTIFYX")));
    EXPECT_TRUE(IrcRedaction::isNickServName(QStringLiteral(":nickserv@services.net,#x")));
    EXPECT_FALSE(IrcRedaction::isNickServName(QStringLiteral("ChanServ")));
    // The no-break space and the next-line character count as blanks too; runs shrink to one space
    // and the ends are trimmed.
    EXPECT_EQ(IrcRedaction::normalize(QStringLiteral("  a \t\u00a0 b\u0085c  ")), QStringLiteral("a b c"));
}

TEST(IrcRedaction, SensitiveLines)
{
    struct Case {
        QString line;
        bool sensitive;
    };
    // To NickServ a line is masked unless it starts with a public verb, so "hello", an empty text
    // and a missing text are all sensitive. To a channel only a leading secret verb counts: "id
    // like pizza" is masked although harmless, while "passing by" is not taken for "pass".
    const Case cases[] = {
        {"PASS hunter2", true},
        {":srv PASS hunter2", true},
        {"pass   hunter2", true},
        {"OPER admin pw", true},
        {"AUTHENTICATE +", true},
        {"AUTHENTICATE", true},
        {"PRIVMSG NickServ :help", false},
        {"PRIVMSG NickServ :info bob", false},
        {"PRIVMSG NickServ :hello", true},
        {"PRIVMSG NickServ :", true},
        {"PRIVMSG NickServ", true},
        {"PRIVMSG ns@services :  status", false},
        {"PRIVMSG #c :identify me", true},
        {"PRIVMSG #c :hello", false},
        {"PRIVMSG #c :id like pizza", true},
        {"NOTICE ns :REGISTER pw mail", true},
        {"register me", true},
        {"hello there", false},
        {"", false},
        {":a!b@c PRIVMSG #c :passing by", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IrcRedaction::isSensitive(c.line), c.sensitive) << c.line.toStdString();
}

TEST(IrcRedaction, Redacts)
{
    EXPECT_EQ(IrcRedaction::redact(QStringLiteral("PRIVMSG NickServ :IDENTIFY pw")),
              QStringLiteral("*** REDACTED (credential line) ***"));
    // The literal is split because a hex escape takes in every hex digit after it, and the "b" of
    // "bold" is one.
    EXPECT_EQ(IrcRedaction::redact(QStringLiteral("\x02"
                                                  "bold\x0f")),
              QStringLiteral("bold"));
    EXPECT_EQ(IrcRedaction::redact(QStringLiteral(":a!b@c PRIVMSG #c :\x03"
                                                  "4hi\u202e")),
              QStringLiteral(":a!b@c PRIVMSG #c :hi"));
}

TEST(IrcRedaction, SanitisesForDisplay)
{
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    // A colour code takes at most two digits, then a comma with at most two more: "123" after the
    // code leaves "3", and "4,x" leaves "x" because the comma goes even without digits. Escape
    // sequences vanish with their parameters, so no "[31m" stays behind as text.
    const Case cases[] = {
        {"colour with background",
         "\x03"
         "4,12red",
         "red"},
        {"two-digit colour",
         "\x03"
         "04x",
         "x"},
        {"background only",
         "\x03"
         ",5x",
         "x"},
        {"comma without digits",
         "\x03"
         "4,x",
         "x"},
        {"only two digits belong to it",
         "\x03"
         "123",
         "3"},
        {"colour code at the end", "a\x03", "a"},
        {"formatting codes",
         "\x02"
         "b\x0f"
         "r\x16"
         "v\x1d"
         "i\x1f"
         "u",
         "brviu"},
        {"tab stays", "a\tb", "a\tb"},
        {"escape sequences go whole", "\x1b[31mred\x1b[0m \x1b]0;title\x07t\x1b(Bx", "red tx"},
        {"line breaks go", "a\nb\rc", "abc"},
        {"other controls", QStringLiteral("a\x01") + QChar(0) + "b\x7f\u0085\u009fc", "abc"},
        {"bidi override", "\u202eabc", "abc"},
        {"isolates and marks", "\u2066a\u2069\u061c\u200b\u200e\u200f\ufeffb", "ab"},
        {"family emoji loses its joiners", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
         "\U0001F468\U0001F469\U0001F467"},
        {"plain text and emoji", "caf\u00e9 \U0001F600", "caf\u00e9 \U0001F600"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IrcRedaction::sanitizeForDisplay(c.text), c.shown);
    }
}
