#include "ui/widgetkit/CyberWidget.h"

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
    // The host passes the context on every slot or focus change; widgets rebuild only on a real change.
    // (The write-back function is made anew for the same slot each time; it is not compared.)
    const WidgetContext& old = m_context;
    if (old.widgetsActive == context.widgetsActive && old.widgetConfig == context.widgetConfig &&
        old.widgetPanelScale == context.widgetPanelScale && old.widgetSlotIndex == context.widgetSlotIndex &&
        old.widgetSlotID == context.widgetSlotID && old.services == context.services) {
        m_context.widgetSetConfig = context.widgetSetConfig;
        return;
    }
    m_context = context;
    contextChanged();
}

SessionContext& CyberWidget::session() const
{
    return m_session ? *m_session : SessionContext::shared();
}

void CyberWidget::setSession(SessionContext* session)
{
    if (m_session == session)
        return;
    m_session = session;
    sessionChanged();
}
