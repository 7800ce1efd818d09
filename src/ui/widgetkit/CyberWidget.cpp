/*
 * Holds the theme, context, session and settings subscription that derived widgets build on. Each
 * setter drops a value equal to the current one, stores a new one and then calls the matching
 * virtual hook, so a hook already reads the new state through the accessors.
 */
#include "ui/widgetkit/CyberWidget.h"

#include "core/shell/SessionContext.h"
#include "platform/Defaults.h"

CyberWidget::CyberWidget(const CyberTheme& theme, QWidget* parent) : CyberWidget(theme, nullptr, parent) {}

CyberWidget::CyberWidget(const CyberTheme& theme, Defaults* ownDefaults, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_ownDefaults(ownDefaults)
{
    watchDefaults();
}

CyberWidget::~CyberWidget() = default;

void CyberWidget::watchDefaults()
{
    Defaults* store = defaults();
    // The QPointer clears itself when the watched store is destroyed, so two nulls count as
    // unchanged only when no connection is left either.
    if (m_watched == store && (store || !m_defaultsWatch))
        return;
    disconnect(m_defaultsWatch);
    m_watched = store;
    if (store)
        m_defaultsWatch = connect(store, &Defaults::changed, this, [this](const QString& key) { defaultChanged(key); });
}

void CyberWidget::setTheme(const CyberTheme& theme)
{
    if (m_theme == theme)
        return;
    m_theme = theme;
    themeChanged();
}

QColor CyberWidget::toneColor(WidgetTone tone) const
{
    switch (tone) {
    case WidgetTone::ok:
        return m_theme.okColor();
    case WidgetTone::warning:
        return m_theme.warningColor();
    case WidgetTone::alert:
        return m_theme.alertColor();
    case WidgetTone::primary:
        return m_theme.primaryColor();
    case WidgetTone::secondary:
        return m_theme.secondaryColor();
    case WidgetTone::fg:
        return m_theme.fgColor();
    case WidgetTone::muted:
        return m_theme.mutedColor();
    case WidgetTone::dim:
        return CyberTheme::color(m_theme.fg, 0.7);
    case WidgetTone::faint:
        return CyberTheme::color(m_theme.fg, 0.5);
    }
    // Reached only by a value outside the cases above.
    return m_theme.fgColor();
}

void CyberWidget::setContext(const WidgetContext& context)
{
    // The host passes the context on every slot or focus change; widgets rebuild only on a real change.
    // (The write-back function is made anew for the same slot each time; it is not compared.)
    const WidgetContext& old = m_context;
    if (old.widgetsActive == context.widgetsActive && old.widgetConfig == context.widgetConfig &&
        old.widgetPanelScale == context.widgetPanelScale && old.widgetSlotIndex == context.widgetSlotIndex &&
        old.widgetSlotID == context.widgetSlotID && old.services == context.services) {
        // Taken over without calling the hook, so a later write goes through the newest function.
        m_context.widgetSetConfig = context.widgetSetConfig;
        return;
    }
    m_context = context;
    // The new services may name another store; the subscription moves before the hook runs.
    watchDefaults();
    contextChanged();
}

SessionContext& CyberWidget::session() const
{
    // A host session that has been destroyed reads as null here, and the widget falls back to its
    // own, made on first need.
    if (m_session)
        return *m_session;
    if (!m_ownSession)
        m_ownSession = std::make_unique<SessionContext>();
    return *m_ownSession;
}

void CyberWidget::setSession(SessionContext* session)
{
    if (m_session == session)
        return;
    m_session = session;
    sessionChanged();
}

QList<int> CyberWidget::partSteps(const QWidget& part, const QList<int>& steps) const
{
    // What the panel needs around the part: with least heights of 120 and 80 that is 40, so a step
    // of 100 becomes 140.
    const int frame = minimumSizeHint().height() - part.minimumSizeHint().height();
    QList<int> out;
    for (int step : steps)
        out << frame + step;
    return out;
}
