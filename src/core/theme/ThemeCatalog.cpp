#include "core/theme/ThemeCatalog.h"

#include "core/theme/BuiltInThemes.h"

#include <utility>

namespace {

QHash<QString, CyberTheme>& overrideStore()
{
    static QHash<QString, CyberTheme> store;
    return store;
}

QList<CyberTheme>& userStore()
{
    static QList<CyberTheme> store;
    return store;
}

std::optional<CyberTheme> firstWithId(const QList<CyberTheme>& themes, const QString& id)
{
    for (const CyberTheme& theme : themes)
        if (theme.id == id)
            return theme;
    return std::nullopt;
}

} // namespace

const QList<CyberTheme>& ThemeCatalog::originals()
{
    static const QList<CyberTheme> themes = BuiltInThemes::make();
    return themes;
}

QList<CyberTheme> ThemeCatalog::builtIns()
{
    const QHash<QString, CyberTheme>& replaced = overrideStore();
    if (replaced.isEmpty())
        return originals();
    QList<CyberTheme> themes;
    themes.reserve(originals().size());
    for (const CyberTheme& theme : originals()) {
        const auto found = replaced.constFind(theme.id);
        themes.append(found != replaced.constEnd() ? *found : theme);
    }
    return themes;
}

QList<CyberTheme> ThemeCatalog::all()
{
    return builtIns() + userStore();
}

std::optional<CyberTheme> ThemeCatalog::original(const QString& id)
{
    return firstWithId(originals(), id);
}

bool ThemeCatalog::isModified(const QString& id)
{
    return overrideStore().contains(id);
}

std::optional<CyberTheme> ThemeCatalog::find(const QString& id)
{
    if (auto theme = firstWithId(userStore(), id))
        return theme;
    return firstWithId(builtIns(), id);
}

CyberTheme ThemeCatalog::theme(const QString& id)
{
    if (auto found = find(id))
        return *std::move(found);
    return builtIns().constFirst();
}

const QHash<QString, CyberTheme>& ThemeCatalog::overrides()
{
    return overrideStore();
}

void ThemeCatalog::setOverrides(QHash<QString, CyberTheme> overrides)
{
    overrideStore() = std::move(overrides);
}

const QList<CyberTheme>& ThemeCatalog::user()
{
    return userStore();
}

void ThemeCatalog::setUser(QList<CyberTheme> themes)
{
    userStore() = std::move(themes);
}
