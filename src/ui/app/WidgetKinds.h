#pragma once
// The one list of the drawer's widget kinds. Adding a kind is its own files (its widget with its
// kindRow(), its settings and checks) plus one line here; the drawer model, the drawers, the picker, the
// command palette and the zsh `quor widget` list all follow from it.
#include "core/widgetkit/WidgetRules.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QList>

// In the order users see them.
QList<WidgetKindRow> widgetKinds();
// The rules of `rows`, for the drawer model.
WidgetRules widgetRules(const QList<WidgetKindRow>& rows);
