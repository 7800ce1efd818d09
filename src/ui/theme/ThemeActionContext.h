#pragma once
// Everything a theme action needs on the desktop, for a menu or a window to hold while it offers the
// actions: the library it is given, dialogs over the window, the desktop's file manager and the user's
// full name.
#include "core/shell/DesktopLinkOpener.h"
#include "core/theme/ThemeActions.h"
#include "ui/theme/QtThemeDialogs.h"

class ThemeActionContext {
public:
    // The dialogs take the theme of `themes` when given.
    ThemeActionContext(QWidget* window, ThemeLibrary& library, const ThemeStore* themes = nullptr);
    ThemeActionContext(const ThemeActionContext&) = delete;
    ThemeActionContext& operator=(const ThemeActionContext&) = delete;

    const ThemeActions::Env& env() const { return m_env; }

private:
    QtThemeDialogs m_dialogs;
    DesktopLinkOpener m_opener;
    ThemeActions::Env m_env;
};
