/*
 * Checks a "key=value" text by its key and, when the key passes, stores the value as a flag or as
 * text. The key must get past a list of refused names, a search for refused fragments and a list
 * of permitted names before the value is looked at. Nothing is written unless parsing gave a
 * setting.
 */
#include "core/shell/DebugDefaultsPolicy.h"

#include "platform/Defaults.h"

namespace DebugDefaultsPolicy {

const QSet<QString>& allowed()
{
    static const QSet<QString> keys{
        QStringLiteral("perfAssumeVisible"),
        QStringLiteral("quorRenderer"),
        QStringLiteral("quorFX"),
        QStringLiteral("quorParser"),
    };
    return keys;
}

const QSet<QString>& denied()
{
    static const QSet<QString> keys{
        QStringLiteral("grokScreenContext"),
        QStringLiteral("grokScreenContextMigrated100"),
        QStringLiteral("sshShareLogin"),
        QStringLiteral("quorterm.logFolderBookmark"),
    };
    return keys;
}

const QStringList& deniedFragments()
{
    static const QStringList fragments{
        QStringLiteral("grok"),       QStringLiteral("consent"),    QStringLiteral("keychain"),
        QStringLiteral("credential"), QStringLiteral("password"),   QStringLiteral("passwd"),
        QStringLiteral("secret"),     QStringLiteral("token"),      QStringLiteral("apikey"),
        QStringLiteral("api_key"),    QStringLiteral("privatekey"), QStringLiteral("ssh"),
        QStringLiteral("login"),      QStringLiteral("share"),      QStringLiteral("bookmark"),
        QStringLiteral("auth"),
    };
    return fragments;
}

bool isAllowed(const QString& key)
{
    if (denied().contains(key))
        return false;
    // The fragments are lower case, so the key is lowered to match in any case. They match
    // anywhere: a key named "quorAuthor" would be refused for "auth" even if it were on the allow
    // list.
    const QString lower = key.toLower();
    for (const QString& fragment : deniedFragments()) {
        if (lower.contains(fragment))
            return false;
    }
    // Looks up the key as given, so "quorfx" is refused while "quorFX" passes.
    return allowed().contains(key);
}

std::optional<Setting> parse(const QString& text)
{
    const qsizetype equals = text.indexOf(u'=');
    // Covers both -1, no sign at all, and 0, an empty key as in "=true".
    if (equals <= 0)
        return std::nullopt;
    const QString key = text.left(equals);
    if (!isAllowed(key))
        return std::nullopt;
    // Later signs stay in the value: "quorFX=a=b" gives "a=b", and "quorFX=" gives an empty text.
    const QString value = text.mid(equals + 1);
    if (value == u"true")
        return Setting{key, true};
    if (value == u"false")
        return Setting{key, false};
    return Setting{key, value};
}

bool apply(const QString& text, Defaults& defaults)
{
    const std::optional<Setting> setting = parse(text);
    if (!setting)
        return false;
    if (const bool* flag = std::get_if<bool>(&setting->value))
        defaults.set(setting->key, *flag);
    else
        defaults.set(setting->key, std::get<QString>(setting->value));
    return true;
}

} // namespace DebugDefaultsPolicy
