// What the channel box sends, and what it refuses. "pw" stands for whatever password the user types.
#include "core/chat/IrcCommandRouter.h"

#include "ChatPrinters.h"
#include "core/chat/IrcRedaction.h"

#include <gtest/gtest.h>

namespace {

using R = IrcRoutedInput;
namespace Router = IrcCommandRouter;

// Expected for both /join and /JOIN, so the command is quoted in lower case however it was typed.
const QString unknownJoin =
    QStringLiteral("Unknown command /join — not sent to the channel. Use // to send a leading slash.");

} // namespace

// Matching and sending use different forms of the line. "/ns identify Pa55:w,rd" is recognised
// although matchForm would turn the colon and comma into spaces, and the password still goes out
// with both. Runs of spaces are not kept, though: "two    words" is sent as "two words".
TEST(IrcCommandRouter, RoutesTypedLines)
{
    struct Case {
        QString typed;
        IrcRoutedInput routed;
    };
    // Without a slash, the router must tell a credential from ordinary talk. "pass the salt
    // please" is chat while "pass hunter2" is blocked, and "login abc" passes while "login s3cret"
    // does not. After "msg nickserv", "hello" is chat, but "abcdefgh" is refused because eight
    // letters already look like a secret. "privmsg nickserv" is refused even with "hello".
    // Loosening a rule to let more chat through must keep both halves of these pairs.
    const Case cases[] = {
        // Chat.
        {"   ", R::channelMessage("")},
        {"", R::channelMessage("")},
        {"hello world", R::channelMessage("hello world")},
        {"  hello, world  ", R::channelMessage("hello, world")},
        {"a\u2028b\u2029c\u0085d", R::channelMessage("a b c d")},
        {"identifying the issue", R::channelMessage("identifying the issue")},
        {"msg nickserv hello", R::channelMessage("msg nickserv hello")},
        {"pass the salt please", R::channelMessage("pass the salt please")},
        {"oper is it?", R::channelMessage("oper is it?")},
        {"login abc", R::channelMessage("login abc")},
        {"authenticate PLAIN", R::channelMessage("authenticate PLAIN")},
        {"authenticate with three words", R::channelMessage("authenticate with three words")},
        // A leading slash on purpose.
        {"//me waves", R::literalSlash("/me waves")},
        {"\u200b//x", R::literalSlash("/x")},
        {"//", R::literalSlash("/")},
        // Slash commands.
        {"/join #x", R::blocked(unknownJoin)},
        {"/JOIN #x", R::blocked(unknownJoin)},
        {"/", R::blocked("Empty command.")},
        {"/ns identify pw", R::nickServ("IDENTIFY pw")},
        {"/ns identify Pa55:w,rd", R::nickServ("IDENTIFY Pa55:w,rd")},
        {"/NickServ   Identify  two    words", R::nickServ("IDENTIFY two words")},
        {"/nickserv info someone", R::nickServ("INFO someone")},
        {"/ns hello", R::nickServ("hello")},
        {"/ns", R::blocked("Usage: /ns identify <password>")},
        {"/\uff4e\uff53 identify pw", R::nickServ("IDENTIFY pw")},
        {"/n\u200bs identify pw", R::nickServ("IDENTIFY pw")},
        {"/msg NickServ identify pw", R::nickServ("IDENTIFY pw")},
        {"/msg NickServ:identify pw", R::nickServ("IDENTIFY pw")},
        {"/msg NickServ,identify pw", R::nickServ("IDENTIFY pw")},
        {"/msg nickserv@services:identify pw", R::nickServ("IDENTIFY pw")},
        {"/privmsg NS :identify pw", R::nickServ("IDENTIFY pw")},
        {"/msg NickServ hello there", R::nickServ("hello there")},
        {"/msg bob hi", R::blocked("Direct /msg is limited to NickServ in this version. Use the channel box for "
                                   "channel chat.")},
        {"/msg NickServ,#chan x", R::blocked("Not sent — /msg to NickServ,#channel is not supported. Use /msg "
                                             "NickServ … or /ns ….")},
        {"/msg NickServ", R::blocked("Usage: /msg NickServ identify <password>")},
        {"/msg", R::blocked("Usage: /msg <nick> <text>")},
        {"/quote PASS pw", R::blocked("Blocked: /quote and /raw are not allowed (prevents PASS injection).")},
        {"/RAW x", R::blocked("Blocked: /quote and /raw are not allowed (prevents PASS injection).")},
        {"/oper admin pw", R::blocked("Blocked: /oper is not supported from the channel box.")},
        // Credentials typed without a slash.
        {"identify pw", R::blocked(Router::bareIdentifyReason)},
        {"IDENTIFY", R::blocked(Router::bareIdentifyReason)},
        {"identify,pw", R::blocked(Router::bareIdentifyReason)},
        {"ns identify pw", R::blocked(Router::nickServHint)},
        {"msg nickserv identify pw", R::blocked(Router::nickServHint)},
        {"privmsg NickServ :identify pw", R::blocked(Router::nickServHint)},
        {"msg nickserv abcdefgh", R::blocked(Router::nickServHint)},
        {"msg nickserv s3cret", R::blocked(Router::nickServHint)},
        {"privmsg nickserv hello", R::blocked(Router::rawCredentialReason)},
        {"pass hunter2", R::blocked(Router::rawCredentialReason)},
        {"oper admin pw", R::blocked(Router::rawCredentialReason)},
        {"login s3cret", R::blocked(Router::rawCredentialReason)},
        {"authenticate", R::blocked(Router::rawCredentialReason)},
        {"authenticate +", R::blocked(Router::rawCredentialReason)},
        {"set password pw", R::blocked(Router::nickServHint)},
        // Look-alikes: full-width letters, invisible format characters, colons and commas as spaces.
        {"\uff49\uff44\uff45\uff4e\uff54\uff49\uff46\uff59 pw", R::blocked(Router::bareIdentifyReason)},
        {"iden\u00adtify pw", R::blocked(Router::bareIdentifyReason)},
        {"pass:hunter2", R::blocked(Router::rawCredentialReason)},
        // A vertical tab or form feed at the edges is trimmed from what is sent, so it hides nothing.
        {"\u000b/ns identify pw", R::nickServ("IDENTIFY pw")},
        {"\u000cidentify pw", R::blocked(Router::bareIdentifyReason)},
        {"pass pw\u000b", R::blocked(Router::rawCredentialReason)},
    };
    for (const Case& c : cases) {
        // Many rows share one loop, so the trace shows which typed line failed.
        SCOPED_TRACE(c.typed.toStdString());
        // Compares the kind of route together with its text, so a right message sent by the wrong
        // route fails too.
        EXPECT_EQ(Router::route(c.typed), c.routed);
    }
}

TEST(IrcCommandRouter, FoldsLookalikesOnlyForMatching)
{
    // Full-width letters and digits become ASCII, the three invisible characters disappear, and
    // the plain "!" is left alone.
    EXPECT_EQ(Router::foldLookalikes(QStringLiteral("\uff2e\uff53\uff10\u200b\u180e\u00ad!\uff0f")),
              QStringLiteral("Ns0!\uff0f")); // full-width solidus is not folded
    struct Case {
        QString text;
        QString form;
    };
    // A run of blanks, commas and colons counts as one separator: "b,,: c" becomes "b c".
    // Separators at the ends are dropped, and the ideographic and no-break spaces count as blanks.
    const Case cases[] = {
        {"/msg NickServ:identify x", "/msg NickServ identify x"},
        {"/msg NickServ,identify x", "/msg NickServ identify x"},
        {" \t a\u3000\u00a0b,,: c \r\n", "a b c"},
        {"a\u000bb\u000cc", "a\u000bb\u000cc"}, // VT and FF are not separators
        {"x\u2029y", "x y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Router::matchForm(c.text), c.form);
}

TEST(IrcCommandRouter, SecretLookingTokens)
{
    struct Case {
        QString token;
        bool secret;
    };
    const Case cases[] = {{"hello", false},         {"abcdefgh", true}, {"abc1", true}, {"a.b", true},
                          {"\u00e9t\u00e9", false}, {"e\u0301", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Router::looksLikeSecretToken(c.token), c.secret) << c.token.toStdString();
}

TEST(IrcCommandRouter, MsgTargets)
{
    struct Case {
        QString field;
        QString target;
        std::optional<QString> glued;
    };
    // One leading colon is dropped, then the name ends at the first colon or comma and the rest is
    // glued text. The "@services" part goes only when glued text follows it; alone it stays in the
    // target. "NickServ::," has nothing after its separators, so glued is absent rather than
    // empty.
    const Case cases[] = {
        {"NickServ", "NickServ", std::nullopt},
        {":NickServ:identify", "NickServ", QStringLiteral("identify")},
        {"NickServ,secret", "NickServ", QStringLiteral("secret")},
        {"NickServ@services:identify", "NickServ", QStringLiteral("identify")},
        {"NickServ@services", "NickServ@services", std::nullopt},
        {"NickServ::,", "NickServ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const Router::MsgTarget parsed = Router::parseMsgTarget(c.field);
        EXPECT_EQ(parsed.target, c.target);
        EXPECT_EQ(parsed.glued, c.glued);
    }
    // Leading colons go and a known first word is put in upper case, while the words after it keep
    // their spelling, as a password must. "Hello There" does not start with a known command, so it
    // passes unchanged.
    EXPECT_EQ(Router::normalizeNickServPayload(QStringLiteral("::register pw mail")),
              QStringLiteral("REGISTER pw mail"));
    EXPECT_EQ(Router::normalizeNickServPayload(QStringLiteral("help")), QStringLiteral("HELP"));
    EXPECT_EQ(Router::normalizeNickServPayload(QStringLiteral("Hello There")), QStringLiteral("Hello There"));
}

TEST(IrcRedaction, ChannelSecretAttempts)
{
    // A command that would be routed to NickServ counts as an attempt just as a blocked bare "pass
    // pw" does, since both hold a secret in the typed text. The escaped "//x" is ordinary text.
    EXPECT_TRUE(IrcRedaction::isChannelSecretAttempt(QStringLiteral("/ns identify pw")));
    EXPECT_TRUE(IrcRedaction::isChannelSecretAttempt(QStringLiteral("pass pw")));
    EXPECT_FALSE(IrcRedaction::isChannelSecretAttempt(QStringLiteral("hi")));
    EXPECT_FALSE(IrcRedaction::isChannelSecretAttempt(QStringLiteral("//x")));
}
