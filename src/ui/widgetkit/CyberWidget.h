#pragma once
// The base of every drawer widget: built from a theme alone; everything slot-specific (settings, the
// write-back, run flag, scale, slot index and id) arrives later through its WidgetContext, and the tab's
// session it sits in through setSession(). Periodic work belongs in a Poller owned by the widget, fed
// with context().widgetsActive, so nothing runs while the drawer is hidden or paused. The program's
// settings come from the context's services too (a test may hand a store of its own to the constructor).
#include "core/theme/CyberTheme.h"
#include "core/widgetkit/WidgetContext.h"
#include "core/widgetkit/WidgetTone.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

class Defaults;
class SessionContext;

class CyberWidget : public QWidget {
    Q_OBJECT
public:
    explicit CyberWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    ~CyberWidget() override;

    const CyberTheme& theme() const { return m_theme; }
    void setTheme(const CyberTheme& theme);
    // The theme's colour for a role the widget's model chose.
    QColor toneColor(WidgetTone tone) const;

    const WidgetContext& context() const { return m_context; }
    void setContext(const WidgetContext& context);

    // The settings store the widget reads: the one it was built with, else its context's; none outside
    // the program (reads then give the built-in defaults).
    Defaults* defaults() const { return m_ownDefaults ? m_ownDefaults : m_context.services.defaults; }

    // The session of the window the widget sits in; a model of its own until its host names one.
    SessionContext& session() const;
    void setSession(SessionContext* session);

    // The rows the widget paints itself (not child widgets), in its own coordinates, so a layout check
    // can see them: whole rows only, none over another.
    virtual QList<QRectF> paintedRows() const { return {}; }

    // For a panel of rows: the heights at which one more of them shows, lowest first, from its least
    // height with the rows its settings make (not with what it shows now) to its preferred height. The
    // drawer gives height by them. None: the panel shows more at every height up to its preferred one.
    virtual QList<int> rowSteps() const { return {}; }
    // Where a click on the panel's body sends typing: a chat's message field (none: the panel takes no
    // typing, and a click leaves the keyboard where it was).
    virtual QWidget* typingField() const { return nullptr; }
    // The panel listens for the keys its slot forwards (Space and the arrows): a click on it gives its
    // slot the keyboard. Otherwise the slot would only swallow what the user types next.
    virtual bool usesSlotKeys() const { return false; }

signals:
    // The widget opened `field` for the user to type into now (a rename): its slot gives it the keyboard.
    void typingStarted(QWidget* field);

protected:
    CyberWidget(const CyberTheme& theme, Defaults* ownDefaults, QWidget* parent);

    // `steps` of `part`, the one piece of the panel that takes what the panel is given over its least
    // height, as heights of the whole panel.
    QList<int> partSteps(const QWidget& part, const QList<int>& steps) const;

    virtual void themeChanged() { update(); }
    virtual void contextChanged() {}
    virtual void sessionChanged() {}
    // A key of defaults() changed.
    virtual void defaultChanged(const QString& key) { Q_UNUSED(key); }

private:
    void watchDefaults();

    CyberTheme m_theme;
    Defaults* m_ownDefaults = nullptr;
    QPointer<Defaults> m_watched;
    QMetaObject::Connection m_defaultsWatch;
    mutable std::unique_ptr<SessionContext> m_ownSession;
    WidgetContext m_context;
    QPointer<SessionContext> m_session;
};
