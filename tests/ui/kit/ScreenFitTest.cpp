// A least size is cut to the screen the widget is on; scaling makes a screen's room smaller.
#include "ui/kit/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// A fresh application on the offscreen screen (800x600 pixels) at the given scale factor.
template <typename Body> void onScaledScreen(const char* factor, Body body)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", factor);
    int argc = 1;
    char name[] = "ui_kit_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    body();
    std::exit(0);
}

void leastSizesFitTheScreen()
{
    QWidget window;
    const QSize room = window.screen()->availableSize();
    check(room.width() < 880 && room.height() < 600, "the scaled screen is not smaller than the window's least size");
    check(ScreenFit::bounded(QSize(880, 600), window) == room, "a larger least size is not cut to the screen");
    check(ScreenFit::bounded(QSize(880, 10), window) == QSize(room.width(), 10), "each side is cut on its own");
    check(ScreenFit::bounded(QSize(100, 80), window) == QSize(100, 80), "a least size that fits is changed");
}

} // namespace

TEST(ScreenFitDeathTest, AScaledScreenCutsTheLeastSizeToItsRoom)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(onScaledScreen("2", leastSizesFitTheScreen), ::testing::ExitedWithCode(0), "");
}
