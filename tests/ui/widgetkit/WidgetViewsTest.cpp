#include "ui/widgetkit/WidgetViews.h"

#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

class First : public CyberWidget {
public:
    using CyberWidget::CyberWidget;
};
class Second : public CyberWidget {
public:
    using CyberWidget::CyberWidget;
};

CyberTheme theme()
{
    return *ThemeCatalog::original(QStringLiteral("matrix"));
}

TEST(WidgetViews, EachKindBuildsItsOwnViewAndAnUnlistedKindTheFirsts)
{
    const QList<WidgetKindRow> rows{widgetKindRow<First>({.id = "first", .title = "FIRST"}),
                                    widgetKindRow<Second>({.id = "second", .title = "SECOND"})};
    EXPECT_EQ(rows[1].rules.kind, WidgetKind(u"second"));
    EXPECT_EQ(rows[1].rules.title(), "SECOND");
    const WidgetViews views(rows);
    EXPECT_TRUE(dynamic_cast<First*>(views.view(WidgetKind(u"first"), theme()).get()));
    EXPECT_TRUE(dynamic_cast<Second*>(views.view(WidgetKind(u"second"), theme()).get()));
    EXPECT_TRUE(dynamic_cast<First*>(views.view(WidgetKind(u"bogus"), theme()).get()));
}

TEST(WidgetViews, WithoutKindsASlotGetsAnEmptyPanel)
{
    const auto view = WidgetViews().view(WidgetKind(u"stats"), theme());
    ASSERT_TRUE(view);
    EXPECT_EQ(typeid(*view), typeid(CyberWidget));
}

} // namespace
