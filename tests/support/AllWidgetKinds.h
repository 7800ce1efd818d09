#pragma once
// The application's own list of widget kinds, as the tests build their drawers and views from it.
#include "support/WidgetKindPrinter.h"
#include "ui/app/WidgetKinds.h"
#include "ui/widgetkit/WidgetViews.h"

#include <QList>
#include <memory>

inline const QList<WidgetKindRow>& allKindRows()
{
    static const QList<WidgetKindRow> rows = widgetKinds();
    return rows;
}

inline WidgetRules allWidgetRules()
{
    return widgetRules(allKindRows());
}

// The kinds in the order users see them.
inline const QList<WidgetKind>& allWidgetKinds()
{
    static const WidgetRules rules = allWidgetRules();
    static const QList<WidgetKind> kinds = rules.kinds();
    return kinds;
}

inline const WidgetKindRules& kindRules(const WidgetKind& kind)
{
    static const WidgetRules rules = allWidgetRules();
    return rules.of(kind);
}

inline const WidgetViews& allWidgetViews()
{
    static const WidgetViews views(allKindRows());
    return views;
}

namespace DrawerViews {
inline std::unique_ptr<CyberWidget> view(const WidgetKind& kind, const CyberTheme& theme)
{
    return allWidgetViews().view(kind, theme);
}
} // namespace DrawerViews
