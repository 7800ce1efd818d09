#pragma once
// What the fit tests share: the application's views with the wire on a fixed half hour and the cipher
// drop on a seeded bag (what a slot has to fit is the same on every run), a feed for one kind of panel,
// and whether a text is on show.
#include "support/AllWidgetKinds.h"
#include "support/DrawnText.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/chat/NightCityWireWidget.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetViews.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace SlotFitSupport {

template <typename W> std::function<void(CyberWidget&)> as(std::function<void(W&)> f)
{
    return [f](CyberWidget& widget) {
        auto* w = qobject_cast<W*>(&widget);
        ASSERT_TRUE(w) << widget.metaObject()->className();
        f(*w);
    };
}

// Whether `text` is drawn where one can see it.
inline bool showsText(CyberWidget& panel, const QString& text)
{
    for (const DrawnText& t : TextRecorder::of(panel))
        if (t.text.contains(text) && !t.seen().isEmpty())
            return true;
    return false;
}

// A cipher drop's own random source, which goes with it.
struct SeededRandom : QObject {
    QRandomGenerator random{7};
};

inline const WidgetViews& fitViews()
{
    static const WidgetViews views = [] {
        QList<WidgetKindRow> rows = allKindRows();
        for (WidgetKindRow& row : rows) {
            if (row.rules.kind == WidgetKind(QStringLiteral("wire")))
                row.view = [](const CyberTheme& theme) -> std::unique_ptr<CyberWidget> {
                    return std::make_unique<NightCityWireWidget>(
                        theme, [] { return QDateTime(QDate(2026, 3, 14), QTime(21, 10), QTimeZone::utc()); }, nullptr);
                };
            if (row.rules.kind == WidgetKind(QStringLiteral("cipherdrop")))
                row.view = [](const CyberTheme& theme) -> std::unique_ptr<CyberWidget> {
                    auto* seeded = new SeededRandom;
                    auto widget = std::make_unique<CipherDropWidget>(theme, &seeded->random);
                    seeded->setParent(widget.get());
                    return widget;
                };
        }
        return WidgetViews(rows);
    }();
    return views;
}

} // namespace SlotFitSupport
