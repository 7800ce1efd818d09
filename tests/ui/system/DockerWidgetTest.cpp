/*
 * Feeds the docker panel with made-up command output and checks its rows, messages and overflow
 * count. The text goes through DockerList::read and then present, the same way for success and
 * failure, so those tests need no docker. They pause the widget through an inactive context first,
 * or a real refresh could replace the given list. One test leaves polling on and accepts whatever
 * the machine answers.
 */
#include "ui/system/DockerWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "support/AllWidgetKinds.h"
#include "ui/widgetkit/Poller.h"

#include <QTimer>

TEST(DockerWidget, IsTheViewOfDocker)
{
    EXPECT_TRUE(dynamic_cast<DockerWidget*>(DrawerViews::view(WidgetKind(u"docker"), DrawerUi::theme()).get()));
}

TEST(DockerWidget, ShowsTheListOrAMessageInFrontOfIt)
{
    DockerWidget widget(DrawerUi::theme());
    widget.setContext(DrawerUi::context(false));
    widget.resize(340, 160);
    widget.show();
    TestLoop::spin(50);
    // Paused from the start: an empty panel and no docker run.
    EXPECT_FALSE(widget.poller().isRunning());
    EXPECT_FALSE(widget.message());
    EXPECT_TRUE(widget.shownLines().isEmpty());
    for (const QTimer* timer : widget.findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive());

    const QString docker = QStringLiteral("/usr/bin/docker");
    // The tab between name and status becomes two spaces, and the final line break adds no empty
    // row.
    widget.present(DockerList::read(docker, {QStringLiteral("web\tUp 3 hours\n"), true}));
    EXPECT_EQ(widget.shownLines(), QStringList{QStringLiteral("web  Up 3 hours")});
    widget.present(DockerList::read(docker, {QStringLiteral("Cannot connect"), false}));
    EXPECT_EQ(widget.message(), DockerList::daemonDown);
    EXPECT_TRUE(widget.shownLines().isEmpty());
    // A failure leaves the last good list in rows() and only stops showing it. The next good
    // answer replaces that list and clears the message.
    EXPECT_EQ(widget.rows(), QStringList{QStringLiteral("web  Up 3 hours")});
    widget.present(DockerList::read(docker, {QStringLiteral("db\tUp 1 minute\n"), true}));
    EXPECT_EQ(widget.message(), std::nullopt);
    EXPECT_EQ(widget.shownLines(), QStringList{QStringLiteral("db  Up 1 minute")});
}

TEST(DockerWidget, RefreshesWhileActive)
{
    // No context is set here, so the widget has to poll with its default one.
    DockerWidget widget(DrawerUi::theme());
    widget.resize(340, 160);
    widget.show();
    // Whatever this machine has, the first refresh ends in a message or a list.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.message() || !widget.rows().isEmpty(); }));
    // A null path means docker was not found, and then only one message is right. With docker
    // present the outcome depends on the daemon, so nothing more is checked.
    if (!DockerWidget::path().get()) {
        EXPECT_EQ(widget.message(), DockerList::notInstalled);
    }
}

// More containers than the panel holds: the first show and the last row there is room for counts the
// others.
TEST(DockerWidget, ShowsTheFirstContainersAndCountsTheRest)
{
    DockerWidget widget(DrawerUi::theme());
    widget.setContext(DrawerUi::context(false));
    widget.resize(340, 100);
    widget.show();
    QString out;
    // arg() replaces both %1 marks with the same number, giving "box1", "Up 1 hours" and so on up
    // to 9.
    for (int i = 1; i <= 9; ++i)
        out += QStringLiteral("box%1\tUp %1 hours\n").arg(i);
    widget.present(DockerList::read(QStringLiteral("/usr/bin/docker"), {out, true}));
    TestLoop::flush();
    const QStringList lines = widget.shownLines();
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_LT(lines.size(), 9);
    EXPECT_EQ(lines, widget.rows().mid(0, lines.size()));
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("box1 "))) << lines.first().toStdString();
    // The shown lines and the count must add up to nine: with three lines visible the text is "+6
    // more".
    EXPECT_EQ(widget.moreText(), QStringLiteral("+%1 more").arg(9 - lines.size()));
    EXPECT_EQ(widget.rowSteps().size(), 8);
}
