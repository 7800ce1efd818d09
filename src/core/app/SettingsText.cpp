/*
 * Builds display strings for the settings window from the values passed in, keeping no state
 * between calls. Cleaning a handle or a pattern list and matching names are left to JackInIntro
 * and HazardPolicy, and ThemeCatalog decides which ids are built-in. The hash form of
 * modifiedThemesLine gathers names and hands them to the list form, which sorts and words them.
 */
#include "core/app/SettingsText.h"

#include "core/shell/HazardPolicy.h"
#include "core/term/JackInIntro.h"
#include "core/theme/CanonicalOrder.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeName.h"

namespace SettingsText {

QString jackInExplanation(const std::optional<QString>& storedHandle, const std::optional<QString>& loginName)
{
    // The sanitized value only decides the branch; displayName gets the raw handle and the login
    // name. Without a usable handle the note says "your login name" and does not spell the name
    // out.
    const QString name = JackInIntro::sanitizeHandle(storedHandle)
                             ? u'"' + JackInIntro::displayName(storedHandle, loginName) + u'"'
                             : QStringLiteral("your login name");
    return QStringLiteral("Plays a 3-second \"jacking in\" sequence when QuorTerm first opens, ending in ACCESS "
                          "GRANTED, welcome back, ") +
           name + QStringLiteral(" \u2014 then your normal prompt. ") +
           QStringLiteral("It never shows your computer's name. ") +
           QStringLiteral("Not on new shells or restarts. Any key, a paste or a burst of shell output skips it (the "
                          "key isn't typed into the shell). Just text on screen: ") +
           QStringLiteral("no network, no commands. Custom handle (up to ") +
           QString::number(JackInIntro::maxHandleLength) + QStringLiteral(" characters) replaces your login name. ") +
           QStringLiteral("Takes effect next launch.");
}

QString hazardExplanation(const QString& fieldText, const QString& computerName, const QString& hostName)
{
    const QStringList patterns = HazardPolicy::sanitize(fieldText);
    // One matching name is enough. The verdict covers names only, so a root shell on an unmatched
    // computer still reads "does not match".
    const bool verdict = HazardPolicy::matches(computerName, patterns) || HazardPolicy::matches(hostName, patterns);
    return QStringLiteral("Switches the QuorTerm prompt to J \u00B7 Hazard Mode when the shell is root or this "
                          "computer's name or host name matches a pattern ") +
           QStringLiteral("(* = anything, ? = one character; letters, digits, . - _ only). Active: ") +
           (patterns.isEmpty() ? QStringLiteral("root only") : patterns.join(QStringLiteral(", "))) +
           QStringLiteral(". ") + QStringLiteral("This computer (") + computerName + QStringLiteral(" / ") + hostName +
           QStringLiteral(") ") + (verdict ? QStringLiteral("MATCHES") : QStringLiteral("does not match")) +
           QStringLiteral(". Press Return to apply.");
}

QString currentThemeLine(const CyberTheme& theme, const ThemeCatalog& catalog)
{
    // Requiring a built-in of this id keeps a theme without one from being marked.
    const bool edited = ThemeCatalog::original(theme.id) && catalog.isModified(theme.id);
    return ThemeName::shown(theme) + (edited ? modifiedMark : QString());
}

QString modifiedThemesLine(const QHash<QString, CyberTheme>& overrides)
{
    if (overrides.isEmpty())
        return noModifiedThemes;
    QStringList names;
    // Takes the built-in's name, so an edit that renamed the theme is still listed under the name
    // it had. Hash order is arbitrary; the list form sorts.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        if (const std::optional<CyberTheme> original = ThemeCatalog::original(it.key()))
            names << original->name;
    return modifiedThemesLine(names);
}

QString modifiedThemesLine(QStringList names)
{
    if (names.isEmpty())
        return noModifiedThemes; // only strays without a built-in of their id: nothing the user can restore
    // Sorts the by-value copy, leaving the caller's list alone: "Violet", "Amber" gives "Modified:
    // Amber, Violet".
    CanonicalOrder::sort(names);
    return QStringLiteral("Modified: ") + names.join(QStringLiteral(", "));
}

} // namespace SettingsText
