/*
 * Answers theme lookups from the shipped list, made once, the overrides laid over it, and the
 * user's list. A theme that is found is returned as a copy, so it outlives the next setOverrides()
 * or setUser().
 */
#include "core/theme/ThemeCatalog.h"

#include "core/theme/BuiltInThemes.h"

#include <utility>

namespace {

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

std::optional<CyberTheme> ThemeCatalog::original(const QString& id)
{
    return firstWithId(originals(), id);
}

QList<CyberTheme> ThemeCatalog::builtIns() const
{
    // QList shares its data, so this path copies no theme.
    if (m_overrides.isEmpty())
        return originals();
    QList<CyberTheme> themes;
    themes.reserve(originals().size());
    // Walking the shipped list keeps its order; an override whose key is no built-in id never
    // appears in the result.
    for (const CyberTheme& theme : originals()) {
        const auto found = m_overrides.constFind(theme.id);
        themes.append(found != m_overrides.constEnd() ? *found : theme);
    }
    return themes;
}

QList<CyberTheme> ThemeCatalog::all() const
{
    return builtIns() + m_user;
}

bool ThemeCatalog::isModified(const QString& id) const
{
    return m_overrides.contains(id);
}

std::optional<CyberTheme> ThemeCatalog::find(const QString& id) const
{
    if (auto theme = firstWithId(m_user, id))
        return theme;
    return firstWithId(builtIns(), id);
}

CyberTheme ThemeCatalog::theme(const QString& id) const
{
    if (auto found = find(id))
        return *std::move(found);
    // constFirst() needs a non-empty list, so there must be at least one shipped theme. An
    // override of the first one is honoured here.
    return builtIns().constFirst();
}

void ThemeCatalog::setOverrides(QHash<QString, CyberTheme> overrides)
{
    m_overrides = std::move(overrides);
}

void ThemeCatalog::setUser(QList<CyberTheme> themes)
{
    m_user = std::move(themes);
}
