// Files from anywhere (a download, a hand edit, a broken disk) end in a clear message or a theme that
// writes and reads back unchanged; never in a crash.
#include "CodecTestSupport.h"
#include "core/theme/ThemeCodec.h"

#include <gtest/gtest.h>

namespace {

// The argument goes in as raw JSON, so the caller brings the quotes and may add more keys after
// the name. Passing "First", "name": "Second" (quotes included) yields an object with two name
// keys. The rest is a theme that loads: schema 1 and three colours.
QByteArray withName(const QByteArray& nameJson)
{
    return R"({"schema": 1, "name": )" + nameJson +
           R"(, "colors": {"background": "#000", "text": "#fff", "accent": "#0ff"}})";
}

} // namespace

TEST(ThemeCodecHostileInput, EndsInAMessageOrAThemeThatSurvivesItsOwnFile)
{
    struct Case {
        const char* what;
        QByteArray input;
        bool loads;
    };
    // The NUL case passes its length, because a conversion from const char* would stop at the NUL
    // and cut the input short.
    const Case cases[] = {
        {"deep nesting", QByteArray(100000, '['), false},
        {"deep nesting inside a key",
         R"({"schema": 1, "name": "x", "future": )" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}", false},
        {"a number beyond double", R"({"schema": 1e999})", false},
        {"a NUL byte", QByteArray("{\"schema\": 1,\0 \"name\": \"x\"}", 28), false},
        {"a byte order mark", "\xEF\xBB\xBF" + withName(R"("Marked")"), true},
        {"a byte order mark after the name's blank", withName("\" \xEF\xBB\xBF\""), true},
        {"duplicate keys", withName(R"("First", "name": "Second")"), true},
        {"lone surrogates", withName(R"("\udc00\ud800 \ud83d")"), true},
        {"escaped controls", withName(R"("\u0000\u001b[31m\u009b")"), true},
        {"a long name", withName('"' + QByteArray(1 << 20, 'n') + '"'), true},
        {"a name of line breaks", withName(R"("\n\r\n")"), true},
    };
    for (const Case& c : cases) {
        const auto decoded = ThemeCodec::decode(c.input, QStringLiteral("hostile"));
        // A fatal check, because the lines below take value() or error() on the strength of this
        // outcome.
        ASSERT_EQ(decoded.ok(), c.loads) << c.what << ": " << problemsOf(decoded);
        if (!decoded.ok()) {
            EXPECT_FALSE(decoded.error().problems.isEmpty()) << c.what;
            continue;
        }
        const auto encoded = ThemeCodec::encode(decoded.value());
        ASSERT_TRUE(encoded.ok()) << c.what;
        // The id travels beside the bytes, so the second read is handed the id the first one ended
        // with.
        const auto back = ThemeCodec::decode(encoded.value(), decoded.value().id);
        ASSERT_TRUE(back.ok()) << c.what << ": " << problemsOf(back);
        EXPECT_EQ(back.value().name, decoded.value().name) << c.what;
        // Comparing the second encoding with the first catches a loss in fields the name check
        // does not look at.
        EXPECT_TRUE(ThemeCodec::encode(back.value()).value() == encoded.value()) << c.what;
    }
}
