#include "ui/theme/ThemeActionContext.h"

ThemeActionContext::ThemeActionContext(QWidget* window, ThemeLibrary& library)
    : m_dialogs(window), m_env{library, m_dialogs, m_opener}
{
}
