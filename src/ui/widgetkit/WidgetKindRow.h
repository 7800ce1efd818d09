#pragma once
// Everything the program knows of one widget kind, in one row beside its widget: who it is (id, title,
// category, symbol, blurb), its settings and checks, and how its view is made. The application lists the
// rows once (ui/app/WidgetKinds.cpp); the drawer model gets their rules, the drawers their views, and the
// zsh command list is generated from the same list at build time.
#include "core/theme/CyberTheme.h"
#include "core/widgetkit/WidgetRules.h"
#include "ui/widgetkit/CyberWidget.h"

#include <functional>
#include <memory>

struct WidgetKindRow {
    // Builds the kind's view from the theme alone; slot, settings, scale and run state reach it later,
    // through its context.
    using View = std::function<std::unique_ptr<CyberWidget>(const CyberTheme&)>;

    WidgetKindRules rules;
    View view;
};

// The row of a kind whose view is a `ViewType` built from the theme: `rules` are its settings and checks
// (none for a kind without settings), `info` says who it is.
template <typename ViewType> WidgetKindRow widgetKindRow(WidgetKindInfo info, WidgetKindRules rules = {})
{
    rules.kind = WidgetKind(info.id);
    rules.info = std::move(info);
    return {std::move(rules), [](const CyberTheme& theme) { return std::make_unique<ViewType>(theme); }};
}
