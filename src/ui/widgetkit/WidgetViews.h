#pragma once
// The views of the kinds the application lists, by kind: what a drawer slot builds its widget with.
#include "ui/widgetkit/WidgetKindRow.h"

#include <QHash>
#include <QList>

class WidgetViews {
public:
    // No kinds: every slot shows an empty panel.
    WidgetViews() = default;
    explicit WidgetViews(const QList<WidgetKindRow>& rows);

    // A kind it does not hold gets the first kind's view.
    std::unique_ptr<CyberWidget> view(const WidgetKind& kind, const CyberTheme& theme) const;

private:
    QList<WidgetKindRow::View> m_views;
    QHash<WidgetKind, qsizetype> m_index;
};
