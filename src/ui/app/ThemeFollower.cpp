/*
 * Carries a theme switch or a library reload on to the tabs and the shell prompt. Both routes end
 * in follow(), and m_lastID, seeded with the theme at construction, filters out repeats of the
 * same id.
 */
#include "ui/app/ThemeFollower.h"

#include "core/term/ShellSetup.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "ui/term/TabCenter.h"

#include <QWidget>

ThemeFollower::ThemeFollower(ThemeStore& themes, ThemeLibrary& library, TabCenter& tabs, QObject* parent)
    : QObject(parent), m_themes(themes), m_tabs(tabs), m_lastID(themes.themeID())
{
    connect(&themes, &ThemeStore::themeIDChanged, this, [this] { themeChanged(m_themes.themeID()); });
    connect(&library, &ThemeLibrary::revisionChanged, this, &ThemeFollower::libraryReloaded);
}

void ThemeFollower::themeChanged(const QString& id)
{
    if (id == m_lastID)
        return;
    m_lastID = id;
    follow(id);
}

// Skips the id comparison, because a reload can alter the current theme's content without altering
// its id.
void ThemeFollower::libraryReloaded()
{
    m_themes.bumpRevision();
    ShellSetup::writeThemeList(m_themes.catalog());
    m_lastID = m_themes.themeID();
    follow(m_lastID);
}

void ThemeFollower::follow(const QString& id)
{
    m_tabs.restyleAll();
    ShellSetup& shell = m_tabs.shellSetup();
    const ThemeCatalog& catalog = m_themes.catalog();
    if (!shell.wouldUseNative(shell.promptStyle(catalog)))
        return; // the user's own prompt does not read our theme file
    // Written before the signal, so a shell that redraws reads the new theme.
    shell.writePromptTheme(catalog, id);
    shell.signalPromptReloadIfReady(std::nullopt);
}
