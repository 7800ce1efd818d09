#include "ui/kit/Keyless.h"

#include "ui/kit/OutlineButton.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// How many pixels of `image` are close to `color`.
int countNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <
                60)
                ++count;
        }
    return count;
}

} // namespace

// A control takes the keyboard by Tab, never by a click, shows a ring in the window's highlight while it
// has it, and Space and Return press it; what only holds others never takes the keyboard.
TEST(Keyless, AControlTakesTheKeyboardByTabAndShowsItsRing)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorterm_tests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QWidget window;
    const QColor ring(255, 0, 255);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(255, 0, 255, 128));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    int clicks = 0;
    auto* button = new OutlineButton(
        QStringLiteral("Save"), QString(), QColor(0, 200, 0), [&] { ++clicks; }, &window);
    button->setGeometry(10, 10, 80, 24);
    auto* scroll = new Keyless<QScrollArea>(&window);
    scroll->setGeometry(10, 50, 80, 40);
    window.resize(120, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);

    // The window gave its first control the keyboard as it became active.
    button->clearFocus();
    ASSERT_FALSE(button->hasFocus());
    const int before = countNear(button->grab().toImage(), ring);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    const int after = countNear(button->grab().toImage(), ring);
    EXPECT_EQ(before, 0);
    EXPECT_GT(after, 2 * (80 + 24)) << "no ring round the focused control";

    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 3);
}
