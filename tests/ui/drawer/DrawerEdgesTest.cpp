// The divider between terminal and drawer, and the pull tab.
#include "DrawerUiSupport.h"
#include "ui/drawer/DrawerDivider.h"
#include "ui/drawer/PullTab.h"

#include <QMouseEvent>
#include <QTest>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct Recorded {
    QList<double> live;
    QList<DrawerWidth::Drag> ends;
    int doubleClicks = 0;
};

void connectAll(DrawerDivider& divider, Recorded& out)
{
    QObject::connect(&divider, &DrawerDivider::dragged, [&out](double w) { out.live << w; });
    QObject::connect(&divider, &DrawerDivider::dragEnded, [&out](DrawerWidth::Drag d) { out.ends << d; });
    QObject::connect(&divider, &DrawerDivider::doubleClicked, [&out] { ++out.doubleClicks; });
}

void mouse(QWidget& w, QEvent::Type type, double globalX, Qt::MouseButtons buttons)
{
    const QPointF global(globalX, 300);
    QMouseEvent event(type, QPointF(4, 10), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// Press at 1000, move through `steps` (translations), release at the last one.
Recorded drag(double width, double window, const QList<double>& steps)
{
    DrawerDivider divider(DrawerUi::theme(), width, window);
    Recorded out;
    connectAll(divider, out);
    mouse(divider, QEvent::MouseButtonPress, 1000, Qt::LeftButton);
    for (const double step : steps)
        mouse(divider, QEvent::MouseMove, 1000 + step, Qt::LeftButton);
    mouse(divider, QEvent::MouseButtonRelease, 1000 + steps.last(), Qt::NoButton);
    EXPECT_FALSE(divider.isDragging());
    return out;
}

} // namespace

TEST(DrawerDivider, DragsReportLiveWidthsAndTheirOutcome)
{
    struct Case {
        double window;
        QList<double> steps; // translations, positive to the right
        QList<double> live;
        DrawerWidth::Drag end;
    };
    using D = DrawerWidth::Drag;
    const Case cases[] = {
        {1320, {-50, -100}, {420, 470}, D::width(470)},
        {1320, {-400}, {660}, D::width(660)},          // the maximum: max(min(900, 660), 300)
        {1320, {120}, {300}, D::width(300)},           // p = 250: held at the minimum
        {1320, {100, 200}, {300, 300}, D::collapse()}, // p = 170: no collapse during the drag
        {600, {-200}, {300}, D::width(300)},           // a narrow window allows only 300
        {600, {-200, 60}, {300, 300}, D::width(300)},
    };
    for (const Case& c : cases) {
        const Recorded out = drag(370, c.window, c.steps);
        EXPECT_EQ(out.live, c.live) << c.window << " " << c.steps.last();
        ASSERT_EQ(out.ends.size(), 1);
        EXPECT_EQ(out.ends.front(), c.end) << c.window << " " << c.steps.last();
    }
}

TEST(DrawerDivider, ADragStartsFromTheWidthWhenItBeganAndAClickIsNoDrag)
{
    DrawerDivider divider(DrawerUi::theme(), 370, 1320);
    Recorded out;
    connectAll(divider, out);
    mouse(divider, QEvent::MouseButtonPress, 500, Qt::LeftButton);
    mouse(divider, QEvent::MouseMove, 450, Qt::LeftButton);
    EXPECT_TRUE(divider.isDragging());
    divider.setWidths(420, 1320); // the host shows the live width; the drag still counts from 370
    mouse(divider, QEvent::MouseMove, 400, Qt::LeftButton);
    mouse(divider, QEvent::MouseButtonRelease, 400, Qt::NoButton);
    EXPECT_EQ(out.live, (QList<double>{420, 470}));
    EXPECT_EQ(out.ends, (QList<DrawerWidth::Drag>{DrawerWidth::Drag::width(470)}));

    out = {};
    mouse(divider, QEvent::MouseButtonPress, 500, Qt::LeftButton);
    mouse(divider, QEvent::MouseButtonRelease, 500, Qt::NoButton);
    EXPECT_TRUE(out.live.isEmpty());
    EXPECT_TRUE(out.ends.isEmpty());
    EXPECT_EQ(out.doubleClicks, 0);
}

TEST(DrawerDivider, ADoubleClickHidesOnce)
{
    DrawerDivider divider(DrawerUi::theme(), 370, 1320);
    Recorded out;
    connectAll(divider, out);
    QTest::mouseDClick(&divider, Qt::LeftButton, Qt::NoModifier, QPoint(4, 20));
    EXPECT_EQ(out.doubleClicks, 1);
    EXPECT_EQ(divider.width(), DrawerDivider::thickness);
    EXPECT_EQ(divider.toolTip(), "Drag to resize the widget panel · double-click to hide it");
    EXPECT_EQ(divider.accessibleName(), "Widget panel divider");
}

TEST(PullTab, PointsTheWayItMovesTheDrawer)
{
    PullTab tab(DrawerUi::theme(), true);
    int clicks = 0;
    QObject::connect(&tab, &QAbstractButton::clicked, [&] { ++clicks; });
    EXPECT_EQ(tab.symbol(), "chevron.compact.right");
    EXPECT_EQ(tab.toolTip(), "Hide widgets");
    EXPECT_EQ(tab.size(), QSize(14, 64));
    QTest::mouseClick(&tab, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    tab.setOpen(false);
    EXPECT_EQ(tab.symbol(), "chevron.compact.left");
    EXPECT_EQ(tab.toolTip(), "Show widgets");
}

// The glow of the divider's dots and of the pull tab's outline is blurred once and kept: the chrome
// repaints for every hover, and a new blur each time cost the idle window a share of its time.
TEST(DrawerEdges, GlowsAreBlurredOnceAndAgainOnlyForANewLook)
{
    DrawerDivider divider(DrawerUi::theme(), 370, 1320);
    PullTab tab(DrawerUi::theme(), true);
    divider.resize(DrawerDivider::thickness, 400);
    tab.resize(tab.sizeHint());
    const auto paint = [](QWidget& w) {
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        w.render(&image);
        return image;
    };

    const QImage dividerFirst = paint(divider);
    const QImage tabFirst = paint(tab);
    QEnterEvent enter(QPointF(4, 10), QPointF(4, 10), QPointF(4, 10));
    QCoreApplication::sendEvent(&divider, &enter); // lit dots, the same glow
    paint(divider);
    tab.setOpen(false); // another symbol, the same outline
    paint(tab);
    EXPECT_EQ(divider.glow().made(), 1);
    EXPECT_EQ(tab.glow().made(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&divider, &leave);
    tab.setOpen(true);
    EXPECT_EQ(paint(divider), dividerFirst);
    EXPECT_EQ(paint(tab), tabFirst);

    CyberTheme other = DrawerUi::theme();
    other.primary = other.secondary;
    divider.setTheme(other);
    tab.setTheme(other);
    paint(divider);
    paint(tab);
    EXPECT_EQ(divider.glow().made(), 2);
    EXPECT_EQ(tab.glow().made(), 2);
    divider.resize(DrawerDivider::thickness, 500); // the dots move with the middle, their glow with them
    paint(divider);
    EXPECT_EQ(divider.glow().made(), 2);
}
