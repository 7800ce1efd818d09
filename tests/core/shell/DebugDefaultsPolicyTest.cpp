/*
 * Checks the gate that lets a few named settings be set from "key=value" text. isAllowed() decides
 * by name, parse() splits the text and gives the value a type, and apply() writes an accepted
 * setting to a Defaults store. A refused key yields no setting from parse(), and apply() returns
 * false and leaves the store without it.
 */
#include "core/shell/DebugDefaultsPolicy.h"

#include "ShellPrinters.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace DebugDefaultsPolicy {
// Stands in the namespace of Setting, where argument-dependent lookup searches. It prints the
// value's type too, since a flag and a string with the same letters are different results.
inline void PrintTo(const std::optional<Setting>& setting, std::ostream* os)
{
    if (!setting) {
        *os << "none";
        return;
    }
    *os << setting->key.toStdString() << " = ";
    if (const bool* flag = std::get_if<bool>(&setting->value))
        *os << (*flag ? "bool(true)" : "bool(false)");
    else
        *os << "string(\"" << std::get<QString>(setting->value).toStdString() << "\")";
}
} // namespace DebugDefaultsPolicy

using DebugDefaultsPolicy::Setting;

TEST(DebugDefaultsPolicy, IsAllowed)
{
    struct Case {
        const char* key;
        bool allowed;
    };
    // A name must be listed to pass, so an unknown but harmless one such as "theme" is refused
    // just like those that hint at secrets.
    const std::vector<Case> cases{
        {"perfAssumeVisible", true},
        {"quorRenderer", true},
        {"quorFX", true},
        {"quorParser", true},
        {"quorrenderer", false}, // the allow list is case-sensitive
        {"theme", false},
        {"", false},
        {"grokScreenContext", false},
        {"grokScreenContextMigrated100", false},
        {"sshShareLogin", false},
        {"quorterm.logFolderBookmark", false},
        {"myApiKey", false},
        {"SessionToken", false},
        {"ircPassword", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(DebugDefaultsPolicy::isAllowed(QString::fromUtf8(row.key)), row.allowed);
    }
}

TEST(DebugDefaultsPolicy, DeniedFragmentsWinOverTheAllowList)
{
    // Every fragment refuses a key even if the key were allowed by name.
    for (const QString& fragment : DebugDefaultsPolicy::deniedFragments()) {
        SCOPED_TRACE(fragment.toStdString());
        EXPECT_FALSE(DebugDefaultsPolicy::isAllowed(QStringLiteral("quor") + fragment.toUpper()));
    }
    // Pins the size of the list, so adding or removing a fragment has to be matched here.
    EXPECT_EQ(DebugDefaultsPolicy::deniedFragments().size(), 16);
}

TEST(DebugDefaultsPolicy, Parse)
{
    struct Case {
        const char* text;
        std::optional<Setting> expected;
    };
    // The text is split at the first "=", so "perfAssumeVisible=a=b" gives the value "a=b". Only
    // lower-case true and false become flags; "TRUE" stays a string. Nothing is trimmed: spaces in
    // a value are kept, and a leading space makes the key an unlisted name. An empty value is
    // still a setting, while a missing "=" gives none.
    const std::vector<Case> cases{
        {"perfAssumeVisible=true", Setting{QStringLiteral("perfAssumeVisible"), true}},
        {"perfAssumeVisible=false", Setting{QStringLiteral("perfAssumeVisible"), false}},
        {"perfAssumeVisible=TRUE", Setting{QStringLiteral("perfAssumeVisible"), QStringLiteral("TRUE")}},
        {"quorRenderer=metal", Setting{QStringLiteral("quorRenderer"), QStringLiteral("metal")}},
        {"quorFX=", Setting{QStringLiteral("quorFX"), QString()}},
        {"perfAssumeVisible=a=b", Setting{QStringLiteral("perfAssumeVisible"), QStringLiteral("a=b")}},
        {"quorParser= fast ", Setting{QStringLiteral("quorParser"), QStringLiteral(" fast ")}},
        {"sshShareLogin=true", std::nullopt},
        {"theme=neon", std::nullopt},
        {"perfAssumeVisible", std::nullopt},
        {" perfAssumeVisible=true", std::nullopt},
        {"=true", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DebugDefaultsPolicy::parse(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(DebugDefaultsPolicy, ApplyStoresOnlyWhatIsAllowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The store works on a file in the temporary directory, so the test does not touch real
    // settings.
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));

    EXPECT_TRUE(DebugDefaultsPolicy::apply(QStringLiteral("perfAssumeVisible=true"), defaults));
    // The stored value is the parsed flag, not the text "true".
    EXPECT_EQ(defaults.object(QStringLiteral("perfAssumeVisible")), QVariant(true));
    EXPECT_TRUE(DebugDefaultsPolicy::apply(QStringLiteral("quorRenderer=classic"), defaults));
    EXPECT_EQ(defaults.object(QStringLiteral("quorRenderer")), QVariant(QStringLiteral("classic")));

    EXPECT_FALSE(DebugDefaultsPolicy::apply(QStringLiteral("sshShareLogin=false"), defaults));
    EXPECT_FALSE(DebugDefaultsPolicy::apply(QStringLiteral("grokScreenContext=true"), defaults));
    // Checks the store as well as the return value: a refused key must be absent, not present with
    // some default.
    EXPECT_FALSE(defaults.contains(QStringLiteral("sshShareLogin")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("grokScreenContext")));
}
