/*
 * Holds a drawer widget's theme, context and session, and calls the matching change hook once the
 * new value is stored.
 */
#include "ui/drawer/CyberWidget.h"

#include "core/shell/SessionContext.h"

CyberWidget::CyberWidget(const CyberTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme) {}

void CyberWidget::setTheme(const CyberTheme& theme)
{
    if (m_theme == theme)
        return;
    m_theme = theme;
    themeChanged();
}

void CyberWidget::setContext(const WidgetContext& context)
{
    // Not compared with the old context, so every call notifies.
    m_context = context;
    contextChanged();
}

SessionContext& CyberWidget::session() const
{
    // Without its own session, the shared one answers.
    return m_session ? *m_session : SessionContext::shared();
}

void CyberWidget::setSession(SessionContext* session)
{
    if (m_session == session)
        return;
    m_session = session;
    sessionChanged();
}
