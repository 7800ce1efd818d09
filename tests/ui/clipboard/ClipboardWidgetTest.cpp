// The clipboard history on the test display's real clipboard.
#include "ui/system/ClipboardWidget.h"

#include "../theme/Screenshot.h"
#include "core/system/ClipboardWatcher.h"
#include "core/system/PasteboardPrivacy.h"
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QVBoxLayout>
#include <memory>

namespace {
// On the Xvfb display this process has to itself (tests/support/TestMain.cpp): an X clipboard has one owner.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

CyberTheme theme()
{
    return ThemeCatalog::originals().front();
}

WidgetContext context(bool active)
{
    WidgetContext c;
    c.widgetsActive = active;
    return c;
}

QClipboard& clipboard()
{
    return *QGuiApplication::clipboard();
}

// Copies and lets the watcher see it, as one tick after the copy would.
void copyAndTick(ClipboardWatcher& watcher, QMimeData* data)
{
    const quint64 before = watcher.changeCount();
    clipboard().setMimeData(data);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
    watcher.tick();
}

void copyText(ClipboardWatcher& watcher, const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    copyAndTick(watcher, data);
}

} // namespace

TEST(ClipboardWatcher, KeepsNewestFirstWithoutRepeatsUpToFifteen)
{
    ClipboardWatcher watcher(&clipboard());
    copyText(watcher, QStringLiteral("a"));
    copyText(watcher, QStringLiteral("b"));
    copyText(watcher, QStringLiteral("a"));
    EXPECT_EQ(watcher.items(), (QStringList{"a", "b"}));

    for (int i = 1; i <= 16; ++i)
        copyText(watcher, QStringLiteral("item %1").arg(i));
    ASSERT_EQ(watcher.items().size(), ClipboardWatcher::limit);
    EXPECT_EQ(watcher.items().front(), QStringLiteral("item 16"));
    EXPECT_EQ(watcher.items().back(), QStringLiteral("item 2"));
}

TEST(ClipboardWatcher, IgnoresConcealedImagesEmptyTextAndWhatWasThereBefore)
{
    auto* before = new QMimeData;
    before->setText(QStringLiteral("already there"));
    clipboard().setMimeData(before);
    TestLoop::flush();
    ClipboardWatcher watcher(&clipboard());
    watcher.tick();
    EXPECT_TRUE(watcher.items().isEmpty());

    auto* concealed = new QMimeData;
    concealed->setText(QStringLiteral("hunter2-password"));
    concealed->setData(PasteboardPrivacy::concealedHintType, PasteboardPrivacy::concealedHintValue);
    copyAndTick(watcher, concealed);

    auto* image = new QMimeData;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    image->setImageData(picture);
    copyAndTick(watcher, image);

    copyText(watcher, QString());
    EXPECT_TRUE(watcher.items().isEmpty());

    // A tick without a change looks no further.
    copyText(watcher, QStringLiteral("plain"));
    watcher.tick();
    EXPECT_EQ(watcher.items(), QStringList{"plain"});
}

TEST(ClipboardWatcher, MasksSecretLookingTexts)
{
    struct Case {
        QString text;
        QString shown;
    };
    const QString forty = QStringLiteral("abcdEFGH1234abcdEFGH1234abcdEFGH12345678");
    const Case cases[] = {
        {forty, QStringLiteral("•••••• (40 chars, hidden)")},
        {QStringLiteral("abcdEFGH1234 bcdEFGH1234abcdEFGH12345678"),
         QStringLiteral("abcdEFGH1234 bcdEFGH1234abcdEFGH12345678")},
        {QStringLiteral("abcdefghij123456789"), QStringLiteral("abcdefghij123456789")},
        {QStringLiteral("abcdefghij1234567890"), QStringLiteral("•••••• (20 chars, hidden)")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("abcdefghijklmnopqrstuvwxy")},
        {QStringLiteral("ключ١٢٣ключ١٢٣ключ١٢٣"), QStringLiteral("•••••• (21 chars, hidden)")},
        {QStringLiteral("first line\nsecond line"), QStringLiteral("first line ⏎ second line")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardWatcher::displayText(c.text), c.shown) << c.text.toStdString();
}

TEST(ClipboardWidget, ShowsTheHistoryAndCopiesAnEntryBack)
{
    ClipboardWatcher watcher(&clipboard());
    auto widget = std::make_unique<ClipboardWidget>(theme(), watcher);
    widget->resize(320, 240);
    widget->show();
    EXPECT_TRUE(widget->showsEmptyMessage());

    const QString secret = QStringLiteral("abcdEFGH1234abcdEFGH1234abcdEFGH12345678");
    copyText(watcher, secret);
    copyText(watcher, QStringLiteral("two\nlines"));
    ASSERT_EQ(widget->rowTexts(), (QStringList{"two ⏎ lines", "•••••• (40 chars, hidden)"}));
    EXPECT_FALSE(widget->showsEmptyMessage());
    EXPECT_EQ(widget->rowColor(1), theme().primaryColor());
    EXPECT_EQ(widget->rowButtons()[1]->toolTip(), QStringLiteral("Click to copy again"));

    widget->rowButtons()[1]->click();
    TestLoop::flush();
    EXPECT_EQ(clipboard().text(), secret);
    EXPECT_EQ(widget->copied(), secret);

    // The widget's own tick picks the copy up and moves it to the front, still marked as copied.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.items().front() == secret; }));
    EXPECT_EQ(widget->rowTexts().front(), QStringLiteral("•••••• (40 chars, hidden)"));
    EXPECT_EQ(widget->rowColor(0), theme().okColor());
    EXPECT_EQ(widget->rowColor(1), theme().primaryColor());
}

TEST(ClipboardWidget, NoTickWhileInactive)
{
    ClipboardWatcher watcher(&clipboard());
    ClipboardWidget widget(theme(), watcher);
    widget.setContext(context(false));
    widget.show();
    const quint64 before = watcher.changeCount();
    clipboard().setText(QStringLiteral("copied while paused"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
    TestLoop::spin(1200);
    EXPECT_TRUE(watcher.items().isEmpty());
    widget.setContext(context(true));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.items().isEmpty(); }));
    EXPECT_EQ(watcher.items(), QStringList{"copied while paused"});
}

TEST(ClipboardWatcher, OneHistoryPerClipboard)
{
    EXPECT_EQ(&ClipboardWatcher::of(&clipboard()), &ClipboardWatcher::of(&clipboard()));
}

TEST(ClipboardWidget, Picture)
{
    ClipboardWatcher watcher(&clipboard());
    for (const QString& text :
         {QStringLiteral("git push origin main"), QStringLiteral("ghp_9fK2xQ7LmA3vB8nR1tY6wZ0cD4eH5jU2iO7p"),
          QStringLiteral("first line\nsecond line"), QStringLiteral("https://example.invalid/docs")})
        copyText(watcher, text);
    auto* widget = new ClipboardWidget(theme(), watcher);
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, theme().cardColor());
    frame.setPalette(palette);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(widget);
    frame.resize(340, 200);
    frame.show();
    widget->rowButtons()[2]->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.items().front().startsWith(QStringLiteral("ghp_")); }));
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("clipboard"), QStringLiteral("ui-system"));
}

// A narrow panel ends the caption in an ellipsis rather than cutting it bare.
TEST(ClipboardWidget, ANarrowCaptionEndsInAnEllipsis)
{
    ClipboardWatcher watcher(&clipboard());
    ClipboardWidget widget(theme(), watcher);
    widget.resize(200, 120);
    widget.show();
    TestLoop::flush();
    EXPECT_TRUE(widget.shownCaption().endsWith(QStringLiteral("…"))) << widget.shownCaption().toStdString();
    widget.resize(900, 120);
    TestLoop::flush();
    EXPECT_EQ(widget.shownCaption(), ClipboardWidget::caption);
}
