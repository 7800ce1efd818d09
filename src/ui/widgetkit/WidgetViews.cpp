/*
 * Keeps the views in listing order beside a hash from kind to position, so an unlisted kind can
 * fall back on position 0.
 */
#include "ui/widgetkit/WidgetViews.h"

WidgetViews::WidgetViews(const QList<WidgetKindRow>& rows)
{
    for (const WidgetKindRow& row : rows) {
        // A kind listed twice keeps its first position but takes the later view.
        if (const auto it = m_index.constFind(row.rules.kind); it != m_index.constEnd()) {
            m_views[*it] = row.view;
            continue;
        }
        m_index.insert(row.rules.kind, m_views.size());
        m_views.append(row.view);
    }
}

std::unique_ptr<CyberWidget> WidgetViews::view(const WidgetKind& kind, const CyberTheme& theme) const
{
    const auto it = m_index.constFind(kind);
    const qsizetype index = it != m_index.constEnd() ? *it : 0;
    // Fails when no rows were given or the view function is empty.
    if (index < m_views.size() && m_views[index])
        return m_views[index](theme);
    return std::make_unique<CyberWidget>(theme);
}
