// The transcript follows its newest row by the pixel, so its top edge often falls inside a line.
#include "ui/chat/IrcTranscriptView.h"

#include "support/DrawnText.h"

#include <QScrollBar>
#include <gtest/gtest.h>

// Records every piece of text the viewport paints and checks that its box lies wholly inside the
// view. A line that only partly fits at an edge must therefore not be drawn at all.
TEST(IrcTranscriptView, NoLineIsDrawnCutByTheViewsEdges)
{
    QList<IrcTranscriptRow> rows;
    for (int i = 0; i < 40; ++i) {
        IrcTranscriptRow row;
        row.id = QUuid::createUuid();
        row.text = i % 3 == 0 ? QString("<one> a longer line %1 that wraps over two or three lines of the view").arg(i)
                              : QString("<two> line %1").arg(i);
        rows << row;
    }
    struct Case {
        int height;
        int scrolledUp; // pixels above the newest row
    };
    // Four heights with the newest row at the bottom shift where the top edge falls. The two
    // scrolled cases take the bottom edge off the end of the last row as well.
    for (const Case c : {Case{97, 0}, Case{100, 0}, Case{103, 0}, Case{111, 0}, Case{100, 5}, Case{100, 23}}) {
        IrcTranscriptView view;
        view.resize(220, c.height);
        view.show();
        view.sync(rows, [](IrcTranscriptRow::Kind) { return QColor(Qt::white); });
        QScrollBar* bar = view.verticalScrollBar();
        // Set after sync(), since the bar's maximum depends on the rows' heights.
        bar->setValue(bar->maximum() - c.scrolledUp);
        const int viewHeight = view.viewport()->height();
        const QList<DrawnText> drawn = TextRecorder::of(*view.viewport());
        // Without this, a view that painted nothing would pass the loop below.
        EXPECT_GE(drawn.size(), 3) << "height " << c.height;
        for (const DrawnText& t : drawn)
            EXPECT_TRUE(t.box.top() >= 0 && t.box.bottom() <= viewHeight)
                << "height " << c.height << ", " << c.scrolledUp << " px up: \"" << t.text.toStdString()
                << "\" drawn at " << t.box.top() << ".." << t.box.bottom() << " in a view " << viewHeight << " high";
    }
}
