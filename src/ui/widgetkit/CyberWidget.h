#pragma once
// The base of every drawer widget: built from a theme alone; everything slot-specific (settings, the
// write-back, run flag, scale, slot index and id) arrives later through its WidgetContext, and the tab's
// session it sits in through setSession(). Periodic work belongs in a Poller owned by the widget, fed
// with context().widgetsActive, so nothing runs while the drawer is hidden or paused.
#include "core/theme/CyberTheme.h"
#include "core/widgetkit/WidgetContext.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class SessionContext;

class CyberWidget : public QWidget {
    Q_OBJECT
public:
    explicit CyberWidget(const CyberTheme& theme, QWidget* parent = nullptr);

    const CyberTheme& theme() const { return m_theme; }
    void setTheme(const CyberTheme& theme);

    const WidgetContext& context() const { return m_context; }
    void setContext(const WidgetContext& context);

    // The session of the window the widget sits in; the main tab's until its host says otherwise.
    SessionContext& session() const;
    void setSession(SessionContext* session);

    // The rows the widget paints itself (not child widgets), in its own coordinates, so a layout check
    // can see them: whole rows only, none over another.
    virtual QList<QRectF> paintedRows() const { return {}; }

protected:
    virtual void themeChanged() { update(); }
    virtual void contextChanged() {}
    virtual void sessionChanged() {}

private:
    CyberTheme m_theme;
    WidgetContext m_context;
    QPointer<SessionContext> m_session;
};
