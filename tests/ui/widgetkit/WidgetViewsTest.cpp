/*
 * Checks that WidgetViews picks the view class by kind, falling back to the first row for an
 * unknown kind and to a plain CyberWidget when it has no rows. A second part paints TailLines with
 * grab and reads the running count of rows its cache has laid out.
 */
#include "ui/widgetkit/WidgetViews.h"

#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/widgetkit/TailLines.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// Runs during static initialisation, so the environment is registered before the tests start.
// googletest takes ownership and deletes it.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// First and Second add nothing; they differ only in type, which dynamic_cast can tell apart.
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
    // Compares the exact type, since a dynamic_cast would accept a subclass too.
    EXPECT_EQ(typeid(*view), typeid(CyberWidget));
}

} // namespace

TEST(TailLines, MovingOnByALineLaysOutOnlyTheNewLine)
{
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("line %1 of the feed").arg(i);
    TailLines tail(lines.mid(0, 10), {}, 14);
    tail.resize(240, 14 * 5);
    tail.grab();
    EXPECT_EQ(tail.rowCache().laidOut(), 5) << "five rows on show";

    // The count adds up over paints: one new row takes it from 5 to 6, and the new width below
    // lays out all five again, giving 11.
    tail.setLines(lines.mid(1, 10));
    tail.grab();
    EXPECT_EQ(tail.rowCache().laidOut(), 6) << "the four rows still on show were laid out again";
    tail.grab();
    EXPECT_EQ(tail.rowCache().laidOut(), 6) << "a paint with nothing new lays out nothing";

    tail.resize(200, 14 * 5);
    tail.grab();
    EXPECT_EQ(tail.rowCache().laidOut(), 11) << "a new width cuts the rows anew";
}
