/*
 * Checks how process listings become rows, colours and failure messages, and when the widget runs
 * its tool. Most checks pause the widget and hand text and a success flag to present(), so no live
 * run can replace them; one lets the poller fetch a real list. The last part squeezes the widget
 * to see that rows are dropped whole instead of being cut.
 */
#include "ui/system/ProcessesWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "core/system/ProcessList.h"
#include "support/AllWidgetKinds.h"
#include "ui/widgetkit/Poller.h"

#include <QLabel>
#include <QTimer>

TEST(ProcessesWidget, IsTheViewOfProcs)
{
    // The view returned is a temporary that lives to the end of this statement, which is long
    // enough for the cast; a view of another class gives null.
    EXPECT_TRUE(dynamic_cast<ProcessesWidget*>(DrawerViews::view(WidgetKind(u"procs"), DrawerUi::theme()).get()));
}

TEST(ProcessesWidget, ShowsTheHeaderThenRowsWithTheBusiestInAlert)
{
    const CyberTheme theme = DrawerUi::theme();
    ProcessesWidget widget(theme);
    widget.setContext(DrawerUi::context(false));
    EXPECT_EQ(widget.headerText(), ProcessList::header);
    EXPECT_TRUE(widget.shownLines().isEmpty());

    // The third line has no command after its three numbers, so it yields no row. The command is
    // the rest of the line, which keeps the space in "Web Content", and memory is divided by 1024:
    // 204800 becomes 200M.
    widget.present({QStringLiteral(" 512 12.5 204800 zsh\n 7 0.5 2048 Web Content\n 9 0.1 10\n"), true});
    EXPECT_EQ(widget.shownLines(), (QStringList{QStringLiteral("   512   12.5   200M  zsh"),
                                                QStringLiteral("     7    0.5     2M  Web Content")}));
    EXPECT_EQ(widget.shownColors(), (QList<QColor>{theme.alertColor(), theme.primaryColor()}));

    // A failed run says so and hides the list; the next good run replaces it.
    widget.present({QStringLiteral("error: unsupported SysV option\n\nUsage:\n ps [options]\n"), false});
    EXPECT_TRUE(widget.shownLines().isEmpty());
    // Asserted, not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(widget.failure());
    EXPECT_TRUE(widget.failure()->contains(QStringLiteral("unsupported SysV option")));
    widget.present({QStringLiteral("1 3.0 1024 init\n"), true});
    EXPECT_EQ(widget.failure(), std::nullopt);
    EXPECT_EQ(widget.shownLines(), QStringList{QStringLiteral("     1    3.0     1M  init")});
}

TEST(ProcessesWidget, RunsPsOnlyWhileActive)
{
    ProcessesWidget widget(DrawerUi::theme());
    widget.setContext(DrawerUi::context(false));
    widget.resize(340, 240);
    widget.show();
    TestLoop::spin(100);
    EXPECT_FALSE(widget.poller().isRunning());
    EXPECT_TRUE(widget.shownLines().isEmpty());
    // The search goes through children at every depth, so a timer hidden in a helper object is
    // found too.
    for (const QTimer* timer : widget.findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive());

    widget.setContext(DrawerUi::context(true));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget.shownLines().isEmpty(); }, 8000))
        << widget.failure().value_or(QStringLiteral("no failure")).toStdString();
    EXPECT_FALSE(widget.failure());
    // How many processes run depends on the machine, so just the upper limit is checked.
    EXPECT_LE(widget.shownLines().size(), ProcessList::maxRows);
}

// A short slot shows the header and as many whole rows as fit, each as tall as its lettering; its
// minimum is the header and one row, not a fixed height the rows get squeezed into.
TEST(ProcessesWidget, AShortSlotShowsWholeRowsOnly)
{
    QWidget slot; // as in a slot: the widget gets the height it is given
    slot.resize(340, 72);
    // The slot is the parent and deletes the widget, hence the reference to an object made with
    // new.
    auto& widget = *new ProcessesWidget(DrawerUi::theme(), &slot);
    widget.setContext(DrawerUi::context(false));
    QString out;
    // arg() replaces both places marked %1, so the first line reads "100 1.0 2048 proc100".
    for (int i = 0; i < 12; ++i)
        out += QStringLiteral("%1 1.0 2048 proc%1\n").arg(100 + i);
    widget.present({out, true});
    widget.setGeometry(0, 0, 340, 72);
    slot.show();
    TestLoop::flush();
    const QStringList shown = widget.shownLines();
    // The number of rows that fit depends on the font, so the test asks for at least one and fewer
    // than all 12.
    EXPECT_GE(shown.size(), 1);
    EXPECT_LT(shown.size(), 12);
    int bottom = 0;
    for (const QWidget* row : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Rows without room are hidden, not shrunk, and a hidden row's geometry says nothing about
        // the layout.
        if (row->isHidden())
            continue;
        EXPECT_GE(row->height(), row->sizeHint().height()) << row->metaObject()->className();
        // bottom() is y + height - 1, so in a widget 72 high a row may end at 71 at most, which is
        // why the check below is strict.
        bottom = std::max(bottom, row->geometry().bottom());
    }
    EXPECT_LT(bottom, widget.height());
    EXPECT_LT(widget.minimumSizeHint().height(), 60);

    slot.resize(340, 400);
    // The slot has no layout, so the widget must be resized by hand. The 12 rows return without
    // another present(), since the dropped ones were kept.
    widget.setGeometry(0, 0, 340, 400);
    TestLoop::flush();
    EXPECT_EQ(widget.shownLines().size(), 12);
}
