// Reading a .quortheme document: the JSON shape, the key order of failures and what absent keys mean.
#include "CodecTestSupport.h"
#include "core/theme/ThemeCodec.h"
#include "core/theme/ThemeFile.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A complete document with one member replaced by `member` (raw JSON, "" for none) at the top level.
QByteArray documentWith(const char* member)
{
    // The literal ends after the brace that closes colors and leaves the outer object open, so a
    // member can still be appended before the last "}". For the argument "font": 12 the result
    // ends in "#00F0FF"}, "font": 12}.
    QByteArray doc = R"({"schema": 1, "name": "Sample",
        "colors": {"background": "#04080F", "text": "#E8EEF7", "accent": "#00F0FF"})";
    // The first character decides: an empty string adds nothing, because a comma without a member
    // after it would be invalid JSON and would hide the failure a case is after. The pointer is
    // dereferenced here and so must not be null.
    if (*member)
        doc += QByteArray(", ") + member;
    return doc + "}";
}

} // namespace

TEST(ThemeFileRead, MalformedDocumentsReportTheFirstFailureInKeyOrder)
{
    struct Case {
        const char* what;
        QByteArray input;
        const char* message;
    };
    // Positions count from 1. In the cut-short row the second line has ten characters, so the
    // error stands at column 11, just past the end; in "{} x" the garbage is the fourth character.
    // Many rows hold a second mistake that must stay unreported: with "panel": 3 and no text, the
    // panel error wins because panel is taken before text, while {"text": 1} reports the missing
    // background first.
    const Case cases[] = {
        // Not JSON at all.
        {"empty input", "", "Not valid JSON: the file is empty"},
        {"only white space", " \n\t", "Not valid JSON: the file is empty"},
        {"cut short", "{\"schema\": 1,\n  \"name\": ", "Not valid JSON: unterminated object (line 2, column 11)"},
        {"trailing garbage", "{} x", "Not valid JSON: garbage at the end of the document (line 1, column 4)"},
        {"broken UTF-8", "{\"schema\": 1, \"name\": \"\xFF\"}",
         "Not valid JSON: invalid UTF8 string (line 1, column 24)"},
        // The document itself.
        {"top-level array", "[1, 2]", "Wrong type at \"\" \u2014 expected an object, found an array"},
        {"top-level number", " 5 ", "Wrong type at \"\" \u2014 expected an object, found a number"},
        {"top-level string", "\"theme\"", "Wrong type at \"\" \u2014 expected an object, found a string"},
        {"top-level null", "null", "Could not read theme: the document is null; expected an object"},
        {"empty object", "{}", "Missing required field \"schema\""},
        // Keys in declaration order, the first failure only.
        {"schema as text", R"({"schema": "1", "name": 5})",
         "Wrong type at \"schema\" \u2014 expected a number, found a string"},
        {"schema with a fraction", R"({"schema": 1.5})", "Not valid JSON: \"schema\" must be a whole number (got 1.5)"},
        {"schema too large", R"({"schema": 1e30})", "Not valid JSON: \"schema\" is out of range (got 1e+30)"},
        {"schema null", R"({"schema": null})", "Could not read theme: \"schema\" is null; expected a number"},
        {"id of another type", R"({"schema": 1, "id": 7, "name": 5})",
         "Wrong type at \"id\" \u2014 expected a string, found a number"},
        {"name missing", R"({"schema": 1, "colors": 5})", "Missing required field \"name\""},
        {"name null", R"({"schema": 1, "name": null})", "Could not read theme: \"name\" is null; expected a string"},
        {"name a number", R"({"schema": 1, "name": 5})",
         "Wrong type at \"name\" \u2014 expected a string, found a number"},
        {"author a Boolean", R"({"schema": 1, "name": "x", "author": true})",
         "Wrong type at \"author\" \u2014 expected a string, found a Boolean"},
        {"colors missing", R"({"schema": 1, "name": "x", "effects": 5})", "Missing required field \"colors\""},
        {"colors null", R"({"schema": 1, "name": "x", "colors": null})",
         "Could not read theme: \"colors\" is null; expected an object"},
        {"colors an array", R"({"schema": 1, "name": "x", "colors": []})",
         "Wrong type at \"colors\" \u2014 expected an object, found an array"},
        {"accent missing",
         R"({"schema": 1, "name": "x", "colors": {"background": "#000", "text": "#fff"}, "effects": 5})",
         "Missing required field \"colors.accent\""},
        {"background before text", R"({"schema": 1, "name": "x", "colors": {"text": 1}})",
         "Missing required field \"colors.background\""},
        {"panel a number", R"({"schema": 1, "name": "x", "colors": {"background": "#000", "panel": 3}})",
         "Wrong type at \"colors.panel\" \u2014 expected a string, found a number"},
        {"text null", R"({"schema": 1, "name": "x", "colors": {"background": "#000", "text": null}})",
         "Could not read theme: \"colors.text\" is null; expected a string"},
        {"effects a string", documentWith(R"("effects": "bright")"),
         "Wrong type at \"effects\" \u2014 expected an object, found a string"},
        {"glow as text", documentWith(R"("effects": {"glow": "0.5"})"),
         "Wrong type at \"effects.glow\" \u2014 expected a number, found a string"},
        {"ansi an object", documentWith(R"("ansi": {})"),
         "Wrong type at \"ansi\" \u2014 expected an array, found an object"},
        {"ansi entry a number", documentWith(R"("ansi": ["#000", 5, true])"),
         "Wrong type at \"ansi[1]\" \u2014 expected a string, found a number"},
        {"ansi entry null", documentWith(R"("ansi": ["#000", null])"),
         "Could not read theme: \"ansi[1]\" is null; expected a string"},
        {"prompt path a number", documentWith(R"("prompt": {"path": 5})"),
         "Wrong type at \"prompt.path\" \u2014 expected a string, found a number"},
        {"prompt char an array", documentWith(R"("prompt": {"char": []})"),
         "Wrong type at \"prompt.char\" \u2014 expected a string, found an array"},
        {"font a number", documentWith(R"("font": 12)"),
         "Wrong type at \"font\" \u2014 expected an object, found a number"},
        {"font size as text", documentWith(R"("font": {"size": "13"})"),
         "Wrong type at \"font.size\" \u2014 expected a number, found a string"},
        {"family before size", documentWith(R"("font": {"size": "13", "family": 1})"),
         "Wrong type at \"font.family\" \u2014 expected a string, found a number"},
        // Key order, not document order: ansi is taken before prompt wherever they stand.
        {"ansi before prompt", documentWith(R"("prompt": {"ok": 1}, "ansi": 2)"),
         "Wrong type at \"ansi\" \u2014 expected an array, found a number"},
    };
    for (const Case& c : cases) {
        // These documents go through decode() instead of ThemeFile::read() because the expected
        // values are finished message texts. The comparison is for the whole text, so a second
        // problem reported alongside the first would fail the row. EXPECT lets the remaining rows
        // run after a mismatch.
        const auto result = ThemeCodec::decode(c.input, QStringLiteral("fallback"));
        EXPECT_EQ(problemsOf(result), c.message) << c.what;
    }
}

TEST(ThemeFileRead, TheMinimalDocumentIsCompleteAndLeavesEveryOptionalAbsent)
{
    const auto read = ThemeFile::read(minimalDocument());
    // This has to be a fatal check: std::get throws when the variant holds its other alternative,
    // which would replace a readable failure with an exception.
    ASSERT_TRUE(std::holds_alternative<ThemeFile>(read));
    EXPECT_EQ(std::get<ThemeFile>(read), minimalFile());
}

TEST(ThemeFileRead, NullOptionalsReadAsAbsentAndUnknownKeysAreIgnored)
{
    // The keys "extra" and "Accent2" hold numbers, which a known colour key such as panel would
    // reject as a wrong type. That the document is still accepted shows that neither is taken for
    // a colour, so key matching is sensitive to case.
    const QByteArray noisy = R"({"comment": "hand made", "schema": 1, "id": null, "name": "Sample", "author": null,
        "colors": {"background": "#04080F", "text": "#E8EEF7", "accent": "#00F0FF", "panel": null, "extra": 1,
                   "Accent2": 5},
        "effects": null, "ansi": null, "prompt": null, "font": null, "future": {"nested": [1, 2]}})";
    const auto read = ThemeFile::read(noisy);
    ASSERT_TRUE(std::holds_alternative<ThemeFile>(read));
    EXPECT_EQ(std::get<ThemeFile>(read), minimalFile());

    // Here the groups are present and just their members are null. Each group must then equal a
    // default-constructed one: null is accepted for an optional member inside a group too, unlike
    // for a required key such as name, where it is an error.
    const QByteArray innerNulls = R"({"schema": 1, "name": "Sample",
        "colors": {"background": "#04080F", "text": "#E8EEF7", "accent": "#00F0FF"},
        "effects": {"glow": null}, "prompt": {"char": null}, "font": {"size": null}})";
    const auto inner = ThemeFile::read(innerNulls);
    ASSERT_TRUE(std::holds_alternative<ThemeFile>(inner));
    EXPECT_EQ(std::get<ThemeFile>(inner).effects, ThemeFile::Effects{});
    EXPECT_EQ(std::get<ThemeFile>(inner).prompt, ThemeFile::Prompt{});
    EXPECT_EQ(std::get<ThemeFile>(inner).font, ThemeFile::Font{});
}

TEST(ThemeFileRead, TrimsTheNameOfSpacesAndTabsButNotLineBreaks)
{
    struct Case {
        const char* json;
        const char16_t* expected;
    };
    // Trimming covers Unicode spaces as well, here U+00A0 and U+3000. A line break stops it:
    // "\nNeon " loses its last space but keeps the leading break. Three spaces shrink to an empty
    // name, which the reader still accepts; refusing an empty name is left to a later step.
    const Case cases[] = {
        {R"("  Neon\t")", u"Neon"},
        {R"("\u00a0Neon\u3000")", u"Neon"},
        {R"("\nNeon ")", u"\nNeon"},
        {R"("   ")", u""},
    };
    for (const Case& c : cases) {
        const QByteArray doc = QByteArray(R"({"schema": 1, "name": )") + c.json +
                               R"(, "colors": {"background": "#000", "text": "#fff", "accent": "#0ff"}})";
        const auto read = ThemeFile::read(doc);
        ASSERT_TRUE(std::holds_alternative<ThemeFile>(read)) << c.json;
        EXPECT_EQ(text(std::get<ThemeFile>(read).name), text(QString::fromUtf16(c.expected))) << c.json;
    }
}

TEST(ThemeFileRead, SchemaTakesAnyWholeNumberForTheCodecToJudge)
{
    struct Case {
        const char* json;
        qint64 expected;
    };
    // Whole means whole in value, not in spelling: 1.0 reads as 1 and 1e3 as 1000. The last row is
    // 2^63 - 1, which a double cannot hold exactly and would round to 2^63, so it passes only if
    // the number is kept as an integer on its way through.
    const Case cases[] = {{"1", 1},   {"1.0", 1},    {"2", 2},
                          {"-7", -7}, {"1e3", 1000}, {"9223372036854775807", std::numeric_limits<qint64>::max()}};
    for (const Case& c : cases) {
        const QByteArray doc = QByteArray(R"({"schema": )") + c.json +
                               R"(, "name": "x", "colors": {"background": "#000", "text": "#fff", "accent": "#0ff"}})";
        const auto read = ThemeFile::read(doc);
        ASSERT_TRUE(std::holds_alternative<ThemeFile>(read)) << c.json;
        EXPECT_EQ(std::get<ThemeFile>(read).schema, c.expected) << c.json;
    }
    // The reader accepted schema 2 above; it is decode() that refuses it. The replacement depends
    // on the exact spacing of the text in documentWith(): if nothing matched, the document would
    // stay at schema 1 and no problem would be reported.
    EXPECT_EQ(problemsOf(ThemeCodec::decode(documentWith("").replace("\"schema\": 1", "\"schema\": 2"), {})),
              "schema 2 is not supported (this QuorTerm reads schema 1)");
}

TEST(ThemeFileRead, ReadsBackEveryFieldItWrites)
{
    // The values are picked to break a careless round trip. The author mixes quotes, slashes and a
    // character outside the 16-bit range, 0.1 has no exact binary form, and the tab in "\t$" must
    // survive although names are trimmed. "not a colour" and "odd" must come back unchanged, since
    // reading and writing do not check colours. The empty second member of effects must stay
    // absent and not turn into a number.
    ThemeFile file = minimalFile();
    file.id = QStringLiteral("sample");
    file.author = QStringLiteral("Someone \"quoted\" / \\ \u00E9 \U0001F600");
    file.colors.panel = QStringLiteral("not a colour");
    file.colors.selection = QStringLiteral("#123");
    file.effects = ThemeFile::Effects{3.0, std::nullopt};
    file.ansi = QStringList{QStringLiteral("#000"), QStringLiteral("odd")};
    file.prompt = ThemeFile::Prompt{.style = QStringLiteral("Neural"), .character = QStringLiteral("\t$")};
    file.font = ThemeFile::Font{QStringLiteral("Iosevka"), 0.1};

    const auto bytes = file.toJson();
    // Writing can fail, so the result is checked before value() is used.
    ASSERT_TRUE(bytes.ok());
    const auto read = ThemeFile::read(bytes.value());
    ASSERT_TRUE(std::holds_alternative<ThemeFile>(read)) << bytes.value().toStdString();
    EXPECT_EQ(std::get<ThemeFile>(read), file);
}
