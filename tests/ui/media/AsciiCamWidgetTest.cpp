/*
 * Takes the camera widget through its states and checks the button title, the indicator, the
 * message and the lines of text that stand for the picture. Two captures sit behind it: the V4L2
 * one, pointed at an empty temporary directory so that its search fails, and QuietCamera, which
 * reaches "running" and is then given frames by feed(). Starting is asynchronous, so tests wait
 * for the state to change before they look at the result. Stopping, pausing and hiding are checked
 * straight after the call, with no wait.
 */
#include "ui/media/AsciiCamWidget.h"

#include "../theme/Screenshot.h"
#include "CameraDoubles.h"
#include "MediaPicture.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/V4l2CameraCapture.h"
#include "support/AllWidgetKinds.h"
#include "support/TestLoop.h"
#include "ui/kit/OutlineButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTemporaryDir>

namespace {
// The initializer runs before main, which registers the application early enough for googletest to
// set it up ahead of the first test. Googletest owns the environment and deletes it; the variable
// exists only to make the call happen.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

const CyberTheme& theme()
{
    // Copied once and kept until the program ends, so the returned reference stays good for every
    // widget built with it.
    static const CyberTheme t = ThemeCatalog::originals().front();
    return t;
}

// A widget whose camera search finds no video node at all.
std::unique_ptr<AsciiCamWidget> withoutCamera(const QTemporaryDir& devices)
{
    return std::make_unique<AsciiCamWidget>(theme(), std::make_unique<V4l2CameraCapture>(devices.path()));
}

void feed(AsciiCamWidget& widget, const QImage& image)
{
    // ASSERT_TRUE leaves only this function when the frame is refused. The calling test goes on
    // and fails at its own next check.
    ASSERT_TRUE(widget.camera().captureOutput(frameOf(image)));
    TestLoop::flush();
}

} // namespace

// The cast gives null both when the drawer builds nothing and when it builds another kind of
// widget, so one check covers both.
TEST(AsciiCamWidget, TheDrawerBuildsTheCameraForItsKind)
{
    const auto view = DrawerViews::view(WidgetKind(u"cam"), theme());
    ASSERT_TRUE(dynamic_cast<AsciiCamWidget*>(view.get()));
}

TEST(AsciiCamWidget, StartsOffAndSaysSo)
{
    QTemporaryDir devices;
    const auto widget = withoutCamera(devices);
    EXPECT_EQ(widget->camera().state(), QStringLiteral("off"));
    EXPECT_EQ(widget->button()->title(), QStringLiteral("Start Camera"));
    EXPECT_EQ(widget->indicator(), QStringLiteral("○ OFF"));
    EXPECT_EQ(widget->message(), QStringLiteral("Camera is off. Nothing is captured until you press Start Camera."));
}

TEST(AsciiCamWidget, NoVideoDeviceSaysNoCameraFound)
{
    QTemporaryDir devices;
    const auto widget = withoutCamera(devices);
    widget->resize(340, 240);
    widget->show();
    widget->button()->click();
    // Leaving "starting" only shows that the search has ended. The message and title checked next
    // tell how it ended.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->camera().state() != QStringLiteral("starting"); }));
    EXPECT_EQ(widget->message(), QStringLiteral("No camera found"));
    EXPECT_EQ(widget->button()->title(), QStringLiteral("Start Camera"));
    // Stop leaves the text in place.
    widget->camera().stop();
    EXPECT_EQ(widget->message(), QStringLiteral("No camera found"));
}

TEST(AsciiCamWidget, StopKeepsTheLastFrameOnScreen)
{
    AsciiCamWidget widget(theme(), std::make_unique<QuietCamera>());
    widget.resize(340, 240);
    widget.show();
    widget.button()->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.camera().state() == QStringLiteral("running"); }));
    EXPECT_EQ(widget.button()->title(), QStringLiteral("Stop Camera"));
    EXPECT_EQ(widget.indicator(), QStringLiteral("● LIVE"));
    feed(widget, syntheticScene());
    EXPECT_FALSE(widget.camera().lines().isEmpty());

    // The state is "off" again, as in a new widget, but this time the off text must stay away
    // because the lines of the last frame are kept.
    widget.button()->click();
    EXPECT_EQ(widget.camera().state(), QStringLiteral("off"));
    EXPECT_EQ(widget.button()->title(), QStringLiteral("Start Camera"));
    EXPECT_EQ(widget.indicator(), QStringLiteral("○ OFF"));
    EXPECT_FALSE(widget.camera().lines().isEmpty());
    EXPECT_TRUE(widget.message().isEmpty()) << "the lines win over the off text";
}

TEST(AsciiCamWidget, PausingTheSlotStopsTheCameraAndResumingStartsNothing)
{
    AsciiCamWidget widget(theme(), std::make_unique<QuietCamera>());
    widget.show();
    widget.camera().start();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.camera().state() == QStringLiteral("running"); }));
    WidgetContext context;
    context.widgetsActive = false;
    widget.setContext(context);
    EXPECT_EQ(widget.camera().state(), QStringLiteral("off"));
    context.widgetsActive = true;
    widget.setContext(context);
    // Gives a delayed restart 50 ms to show itself; checking right after setContext could miss
    // one.
    TestLoop::spin(50);
    EXPECT_EQ(widget.camera().state(), QStringLiteral("off"));

    // Going out of sight stops it too.
    widget.camera().start();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.camera().state() == QStringLiteral("running"); }));
    widget.hide();
    EXPECT_EQ(widget.camera().state(), QStringLiteral("off"));
}

TEST(AsciiCamWidget, GridFollowsTheViewArea)
{
    QTemporaryDir devices;
    const auto widget = withoutCamera(devices);
    widget->resize(340, 240);
    widget->show();
    TestLoop::flush();
    // The area under the header row.
    EXPECT_EQ(widget->camera().cols(), 70);
    // The columns are fixed at exactly 70 for a width of 340, while the rows may be anything from
    // 16 to 24.
    EXPECT_GT(widget->camera().rows(), 15);
    EXPECT_LT(widget->camera().rows(), 25);
}

TEST(AsciiCamWidget, Picture)
{
    // A live panel fed one synthetic frame beside a panel that found no camera.
    QWidget frame;
    QHBoxLayout* row = MediaPicture::row(frame, theme().bgColor());
    auto* live = new AsciiCamWidget(theme(), std::make_unique<QuietCamera>(), &frame);
    QTemporaryDir devices;
    auto* none = new AsciiCamWidget(theme(), std::make_unique<V4l2CameraCapture>(devices.path()), &frame);
    live->setFixedSize(340, 230);
    none->setFixedSize(340, 230);
    row->addWidget(live);
    row->addWidget(none);
    // 728x254: two panels of 340 plus 48 in width, one panel of 230 plus 24 in height.
    frame.resize(2 * 340 + 24 + 24, 230 + 24);
    frame.show();
    TestLoop::flush();
    live->camera().start();
    none->camera().start();
    // A failed start has its message as its state, so "No camera found" is what the second panel
    // settles on. Both panels must settle before the grab, or the picture could catch one of them
    // still starting.
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        return live->camera().state() == QStringLiteral("running") &&
               none->camera().state() == QStringLiteral("No camera found");
    }));
    // Fed only once the camera is running, as the wait above ensures.
    feed(*live, syntheticScene());
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("ascii-cam"), QStringLiteral("ui-media"));
}
