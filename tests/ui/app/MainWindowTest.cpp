#include "ui/app/MainWindow.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {
QApplication& app()
{
    static int argc = 1;
    static char name[] = "ui_app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}
} // namespace

TEST(MainWindow, OpensEmptyDarkAndTitled)
{
    app();
    MainWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "QuorTerm");
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_LT(centre.lightness(), 40) << "the empty window should be dark";
}
