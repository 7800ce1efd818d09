// A line of the drawer's panels, set again on every sample: only a change paints it again.
#include "ui/widgetkit/ElidedLine.h"

#include "UiLoop.h"

#include <QEvent>
#include <QFont>
#include <functional>
#include <gtest/gtest.h>

TEST(ElidedLine, SettingWhatItShowsAlreadyPaintsNothing)
{
    struct PaintCount : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 for a paint and 0 for other events. Returning false lets the
            // event go on to the line, so counting does not stop it from painting.
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    struct Case {
        const char* what;
        std::function<void(ElidedLine&)> set;
        bool paints;
    };
    const Case cases[] = {
        {"the same text", [](ElidedLine& line) { line.setText(QStringLiteral("HOST vm")); }, false},
        {"the same colour", [](ElidedLine& line) { line.setColor(Qt::cyan); }, false},
        {"another text", [](ElidedLine& line) { line.setText(QStringLiteral("HOST db1")); }, true},
        {"another colour", [](ElidedLine& line) { line.setColor(Qt::magenta); }, true},
    };
    UiLoop::app();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElidedLine line(Qt::ElideRight, QFont());
        line.setText(QStringLiteral("HOST vm"));
        line.setColor(Qt::cyan);
        line.resize(200, 20);
        line.show();
        PaintCount paints;
        line.installEventFilter(&paints);
        ASSERT_TRUE(UiLoop::waitUntil([&] { return paints.count > 0 || line.isVisible(); }));
        TestLoop::flush();
        // Drops the paints caused by the first showing, so that what is counted from here comes
        // from c.set alone. The flush after it delivers a paint that was only queued.
        paints.count = 0;
        c.set(line);
        TestLoop::flush();
        // Compares whether it painted, not how often, because Qt may merge or split repaints.
        EXPECT_EQ(paints.count > 0, c.paints);
    }
}
