#pragma once
// One entry of a menu as plain data. The theme and prompt menus are built as lists of these, so the
// menu bar, the status bar and the tests all see the same list, and a QMenu is only filled from it
// (EntryMenu). Sections are flat: a section entry heads the entries after it up to the next section
// or separator.
#include <QList>
#include <QString>

struct MenuEntry {
    enum class Kind { action, section, separator, text, submenu };

    Kind kind = Kind::action;
    QString title;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    // What the owner's trigger() is told when the entry is chosen; empty for entries that do nothing.
    QString actionID;
    QList<MenuEntry> submenu;

    static MenuEntry section(const QString& title) { return {Kind::section, title, false, false, true, {}, {}}; }
    static MenuEntry separator() { return {Kind::separator, {}, false, false, true, {}, {}}; }
    // A line of text that cannot be chosen.
    static MenuEntry text(const QString& title) { return {Kind::text, title, false, false, false, {}, {}}; }
    static MenuEntry action(const QString& title, const QString& id, bool enabled = true)
    {
        return {Kind::action, title, false, false, enabled, id, {}};
    }
    static MenuEntry toggle(const QString& title, const QString& id, bool checked)
    {
        return {Kind::action, title, true, checked, true, id, {}};
    }
    static MenuEntry menu(const QString& title, const QList<MenuEntry>& entries)
    {
        return {Kind::submenu, title, false, false, true, {}, entries};
    }

    bool operator==(const MenuEntry&) const = default;
};
