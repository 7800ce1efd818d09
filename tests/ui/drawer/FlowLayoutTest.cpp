/*
 * Checks a wrapping row layout at three levels: the size a set of children needs, the position
 * each child gets, and the geometry of real widgets. The first two call static functions on plain
 * sizes; the third goes through the layout's own methods and expects the same arithmetic.
 */
#include "ui/drawer/FlowLayout.h"

#include "DrawerUiSupport.h"

#include <QWidget>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

TEST(FlowLayout, SizesThatFit)
{
    const qreal h = 20;
    struct Case {
        QList<QSizeF> children;
        std::optional<qreal> width;
        QSizeF expected;
    };
    const QList<QSizeF> three{{50, h}, {50, h}, {50, h}};
    // With width 110 two children take 50 + 6 + 50 = 106, and a third would need 162, so it wraps:
    // height 20 + 6 + 20 = 46.
    const Case cases[] = {
        {three, 110, {106, 2 * h + 6}},                        // rows [50, 50] and [50]
        {three, std::nullopt, {162, h}},                       // one row
        {{}, 110, {0, 0}},                                     // nothing
        {{}, std::nullopt, {0, 0}},                            //
        {{{200, h}}, 110, {110, h}},                           // too wide: alone, the width still caps the size
        {{{30, 10}, {30, 25}, {30, 5}}, 66, {66, 25 + 6 + 5}}, // a row is as tall as its tallest child
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowLayout::sizeThatFits(c.children, c.width, 6), c.expected)
            << c.children.size() << " children in " << c.width.value_or(-1);
}

TEST(FlowLayout, PlacesRowsAndKeepsAWideChildAloneAtItsRowStart)
{
    // Positions include the rectangle's origin: 10 + 50 + 6 = 66 across, 5 + 20 + 6 = 31 down.
    const QList<QPointF> three = FlowLayout::place({{50, 20}, {50, 20}, {50, 20}}, QRectF(10, 5, 110, 100), 6);
    EXPECT_EQ(three, (QList<QPointF>{{10, 5}, {66, 5}, {10, 31}}));

    const QList<QPointF> wide = FlowLayout::place({{30, 20}, {200, 20}, {30, 20}}, QRectF(0, 0, 110, 100), 6);
    EXPECT_EQ(wide, (QList<QPointF>{{0, 0}, {0, 26}, {0, 52}}));
}

TEST(FlowLayout, LaysOutRealWidgets)
{
    QWidget host;
    auto* flow = new FlowLayout(6, &host);
    QList<QWidget*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = new QWidget(&host);
        child->setFixedSize(50, 20);
        flow->addWidget(child);
        children << child;
    }
    EXPECT_EQ(flow->heightForWidth(110), 46);
    EXPECT_EQ(flow->sizeHint(), QSize(162, 20));
    // Set directly on the layout, so the host need not be shown or resized.
    flow->setGeometry(QRect(0, 0, 110, 100));
    EXPECT_EQ(children[1]->geometry(), QRect(56, 0, 50, 20));
    EXPECT_EQ(children[2]->geometry(), QRect(0, 26, 50, 20));
}
