#pragma once
// The compact prompt-style picker: the 22 choices ("keep", "auto", then the 20 styles), favourites
// first, the current choice selected. Choosing stores the choice through ShellSetup, which keeps
// its canonical tag, writes the prompt state file and reloads the shells. The status bar's prompt
// menu shows the same items inline (menuEntries(), bindMenu()).
#include "core/theme/Favorites.h"
#include "ui/theme/MenuEntry.h"

#include <QWidget>

class EntryMenu;
class QComboBox;
class QLabel;
class QMenu;
class ShellSetup;
class ThemeCatalog;

class PromptStylePicker : public QWidget {
    Q_OBJECT

public:
    // One choice: a canonical tag and what the user reads.
    struct Entry {
        QString tag;
        QString title;
        bool operator==(const Entry&) const = default;
    };

    static inline const QString title = QStringLiteral("Prompt Style");
    static inline const QString actionPrefix = QStringLiteral("prompt-style:");

    // The 22 choices for a theme id; the "keep" and "auto" titles name what they use now (the user's
    // prompt framework, or the theme's own style). An unknown or empty id takes the first built-in.
    static QList<Entry> entries(const ThemeCatalog& catalog, const QString& themeID);
    // entries() for the stored theme, split into the favourites and the rest, each in list order.
    static Favorites::Grouped<Entry> grouped(const Favorites& favs, const ThemeCatalog& catalog);
    // Stores the tag unless it is the current choice already: choosing again reloads nothing.
    static void select(const ThemeCatalog& catalog, const QString& tag, ShellSetup& shell);

    // The picker's items: the favourites with their mark, then "keep" and "auto", then the styles,
    // groups parted by dividers; the current choice ticked.
    static QList<MenuEntry> items(const Favorites& favs, const ThemeCatalog& catalog);
    // The status bar's prompt menu: items(), a divider, and the current style's favourite item.
    static QList<MenuEntry> menuEntries(Favorites& favs, const ThemeCatalog& catalog);
    static void trigger(const QString& actionID, Favorites& favs, const ThemeCatalog& catalog, ShellSetup& shell);
    // Keeps a menu filled from menuEntries(); the returned object belongs to the menu.
    static EntryMenu* bindMenu(QMenu* menu, Favorites& favs, const ThemeCatalog& catalog, ShellSetup& shell);

    PromptStylePicker(Favorites& favs, const ThemeCatalog& catalog, ShellSetup& shell, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    // Inline in a menu the picker shows without its title.
    void setLabelVisible(bool visible);

private:
    void rebuild();
    void rebuildLater();

    ShellSetup& m_shell;
    Favorites& m_favs;
    const ThemeCatalog& m_catalog;
    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
    bool m_pending = false;
};
