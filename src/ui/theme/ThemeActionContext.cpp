/*
 * Builds dialogs and opener first, then the Env from them.
 */
#include "ui/theme/ThemeActionContext.h"

ThemeActionContext::ThemeActionContext(QWidget* window, ThemeLibrary& library, const ThemeStore* themes)
    : m_dialogs(window, themes), m_env{library, m_dialogs, m_opener}
{
}
