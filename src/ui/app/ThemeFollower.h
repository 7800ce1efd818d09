#pragma once
// What a theme change means beyond the windows' colours, done once per change for the whole program
// (one root view per window would signal every shell once per window): the tab windows take the new
// styling and, while the program's own prompt is in use, the prompt's theme file is rewritten and ready
// shells are told to redraw their prompt. A reload of the theme library does the same for the current
// theme after re-reading the catalogue and rewriting the theme list.
#include <QObject>
#include <QString>

class ThemeLibrary;
class TabCenter;
class ThemeStore;

class ThemeFollower : public QObject {
    Q_OBJECT
public:
    ThemeFollower(ThemeStore& themes, ThemeLibrary& library, TabCenter& tabs, QObject* parent = nullptr);

    // The current theme id changed to `id` (a repeated assignment of the same id does nothing).
    void themeChanged(const QString& id);
    void libraryReloaded();

private:
    void follow(const QString& id);

    ThemeStore& m_themes;
    TabCenter& m_tabs;
    QString m_lastID;
};
