#include "ui/term/TerminalView.h"

#include "TestApp.h"
#include "ui/term/FramePacer.h"
#include "ui/widgetkit/FrameClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QProcess>
#include <QRegion>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

QByteArray lines(int from, int to)
{
    QByteArray out;
    for (int i = from; i <= to; ++i)
        out += "line " + QByteArray::number(i) + "\r\n";
    return out;
}

} // namespace

TEST(TerminalView, FeedShowsTextInTheGrid)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.feed("hello\r\n\x1b[1;31mred\x1b[0m world");
    EXPECT_EQ(view.columns(), 40);
    EXPECT_EQ(view.rows(), 10);
    const QStringList screen = view.screenText().split('\n');
    ASSERT_GE(screen.size(), 2);
    EXPECT_EQ(screen[0], "hello");
    EXPECT_EQ(screen[1], "red world");
    view.withTerminal([](const vt::Terminal& t) {
        const vt::Cell* r = t.cellAt(1, 0);
        EXPECT_EQ(r->cp, U'r');
        EXPECT_TRUE(r->attrs & vt::Attr::Bold);
        EXPECT_EQ(r->fg, vt::Color::indexed(1));
        EXPECT_EQ(t.cellAt(1, 4)->fg, vt::Color::defaultColor());
        EXPECT_EQ(t.cursor().screenRow, 1);
        EXPECT_EQ(t.cursor().col.value, 9);
    });
}

TEST(TerminalView, SelectAllGivesOneLinePerRow)
{
    TerminalView view;
    view.resize(view.sizeForCells(30, 5));
    view.feed(lines(1, 8));
    EXPECT_FALSE(view.hasSelection());
    EXPECT_FALSE(view.selectedText().has_value());

    view.selectAll();
    ASSERT_TRUE(view.hasSelection());
    const QString text = view.selectedText().value_or(QString());
    const QStringList got = text.split('\n');
    const auto [first, end] = view.withTerminal([](const vt::Terminal& t) {
        return std::pair{t.firstRow(), t.endRow()};
    });
    EXPECT_EQ(got.size(), end - first); // every row of the buffer, scrollback included
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(got[i - 1], QString("line %1").arg(i));
    EXPECT_EQ(got[8], ""); // the cursor's empty row

    view.selectNone();
    EXPECT_FALSE(view.hasSelection());
    EXPECT_FALSE(view.selectedText().has_value());
}

TEST(TerminalView, BufferTextEndsEveryRowWithNewline)
{
    TerminalView view;
    view.resize(view.sizeForCells(30, 4));
    view.feed(lines(1, 6));
    const QString text = view.bufferText();
    EXPECT_TRUE(text.startsWith("line 1\nline 2\n"));
    EXPECT_TRUE(text.endsWith('\n'));
    const auto [first, end] = view.withTerminal([](const vt::Terminal& t) {
        return std::pair{t.firstRow(), t.endRow()};
    });
    EXPECT_EQ(text.count('\n'), end - first);
}

TEST(TerminalView, ScrollToAbsoluteRowClampsAndFollows)
{
    TerminalView view;
    view.resize(view.sizeForCells(30, 10));
    view.feed(lines(1, 100));
    TestApp::settle(view);
    const auto [first, live] = view.withTerminal([](const vt::Terminal& t) {
        return std::pair{t.firstRow().value, t.topVisibleRow().value};
    });
    EXPECT_EQ(view.snapshot().visibleRows, 10);
    EXPECT_EQ(view.snapshot().topRow, live);
    EXPECT_TRUE(view.followsOutput());

    struct Case {
        qint64 request;
        qint64 expectedTop;
        bool follows;
    };
    const Case cases[] = {
        {first + 5, first + 5, false},
        {first - 1000, first, false}, // above the oldest row: the oldest row
        {live - 1, live - 1, false},
        {live, live, true},                                   // the live screen means following
        {std::numeric_limits<qint64>::max() / 4, live, true}, // a huge row means the bottom
    };
    for (const Case& c : cases) {
        view.scrollToAbsoluteRow(c.request);
        EXPECT_EQ(view.snapshot().topRow, c.expectedTop) << "request " << c.request;
        EXPECT_EQ(view.followsOutput(), c.follows) << "request " << c.request;
    }

    // Scrolled back, new output leaves the view where it is; at the bottom, the view follows.
    view.scrollToAbsoluteRow(first + 20);
    view.feed(lines(101, 110));
    TestApp::settle(view);
    EXPECT_EQ(view.snapshot().topRow, first + 20);
    view.scrollToAbsoluteRow(std::numeric_limits<qint64>::max() / 4);
    view.feed(lines(111, 120));
    TestApp::settle(view);
    EXPECT_EQ(view.snapshot().topRow, view.withTerminal([](const vt::Terminal& t) { return t.topVisibleRow().value; }));
}

TEST(TerminalView, PromptMarksAreFoundFromTheScrollPosition)
{
    TerminalView view;
    view.resize(view.sizeForCells(30, 5));
    // Prompts on the rows of "p1", "p2", "p3", with output lines between them.
    QByteArray bytes;
    for (int p = 1; p <= 3; ++p)
        bytes += "\x1b]133;A\x07p" + QByteArray::number(p) + "\r\n" + lines(1, 6);
    view.feed(bytes);
    std::vector<qint64> promptRows;
    view.withTerminal([&](const vt::Terminal& t) {
        for (vt::AbsRow r = t.firstRow(); r < t.endRow(); r = r + 1)
            if (t.rowPromptMark(r))
                promptRows.push_back(r.value);
    });
    ASSERT_EQ(promptRows.size(), 3u);

    view.scrollToAbsoluteRow(promptRows[1]);
    EXPECT_EQ(view.previousPromptMark(), promptRows[0]);
    EXPECT_EQ(view.nextPromptMark(), promptRows[2]);
    view.scrollToAbsoluteRow(promptRows[0]);
    EXPECT_EQ(view.previousPromptMark(), std::nullopt);
}

TEST(TerminalView, ColorsAndFontApply)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.setForegroundColor(QColor(1, 2, 3));
    view.setBackgroundColor(QColor(4, 5, 6));
    view.setCaretColor(QColor(7, 8, 9));
    QColor selection(10, 20, 30);
    selection.setAlphaF(0.4f);
    view.setSelectionBackground(selection);
    view.setAnsiColors({QColor(11, 12, 13), QColor(14, 15, 16)});
    EXPECT_EQ(view.foregroundColor(), QColor(1, 2, 3));
    EXPECT_EQ(view.backgroundColor(), QColor(4, 5, 6));
    EXPECT_EQ(view.caretColor(), QColor(7, 8, 9));
    EXPECT_EQ(view.selectionBackground(), selection);
    view.withTerminal([](const vt::Terminal& t) {
        EXPECT_EQ(t.paletteColor(0), (vt::Terminal::Rgb{11, 12, 13}));
        EXPECT_EQ(t.paletteColor(1), (vt::Terminal::Rgb{14, 15, 16}));
    });

    // A bigger font: bigger cells, so fewer of them in the same widget.
    const int cellHeight = view.cellHeight();
    QFont f = view.font();
    f.setPointSizeF(f.pointSizeF() * 2);
    view.setFont(f);
    EXPECT_GT(view.cellHeight(), cellHeight);
    EXPECT_LT(view.rows(), 10);
    EXPECT_LT(view.columns(), 40);
}

TEST(TerminalView, RendererSwitchesStartClassicAndFast)
{
    TerminalView view;
    EXPECT_FALSE(view.gpuRenderer());
    EXPECT_EQ(view.postProcessor(), nullptr);
    EXPECT_EQ(view.setGpuRenderer(false), "");
    EXPECT_FALSE(view.gpuRenderer());
    EXPECT_TRUE(view.fastIngest());
    view.setFastIngest(false);
    EXPECT_FALSE(view.fastIngest());
    // Classic parsing draws the same screen.
    view.feed("\x1b[1;31mclassic\x1b[0m \xe6\xbc\xa2\r\n");
    EXPECT_TRUE(view.screenText().startsWith(QStringLiteral("classic \u6f22")));
    view.setFloodFrameInterval(1.0 / 30);
    EXPECT_NEAR(view.floodFrameInterval(), 1.0 / 30, 0.001);
    view.setFloodFrameInterval(-5);
    EXPECT_EQ(view.floodFrameInterval(), 0);
}

TEST(TerminalView, GarbageInputNeitherCrashesNorStopsDrawing)
{
    TerminalView view;
    view.resize(view.sizeForCells(50, 12));
    view.show();
    std::mt19937 rng(1234);
    QByteArray junk;
    for (int i = 0; i < 512 * 1024; ++i) {
        // Mostly escape-heavy noise so the parser's states and the renderer's odd cells get exercised.
        const uint32_t r = rng();
        junk += (r % 7 == 0) ? char(0x1b) : (r % 11 == 0) ? '[' : char(r >> 8);
    }
    view.feed(junk);
    view.feed("\x1b"
              "c"
              "still here");
    ASSERT_TRUE(TestApp::settle(view));
    EXPECT_TRUE(view.screenText().startsWith("still here"));
    const QImage img = view.grab().toImage();
    EXPECT_FALSE(img.isNull());
}

TEST(TerminalView, AnEchoAfterAQuietSpellIsDrawnAtOnceAFloodWaits)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.setFloodFrameInterval(5.0); // a flood right after a frame surely falls inside its cap
    view.feed("$ ");
    ASSERT_TRUE(TestApp::settle(view));
    // Past the display-rate slot of the last frame: the terminal is idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(FramePacer::kDisplayIntervalMs + 5));

    struct Case {
        const char* what;
        QByteArray bytes;
        bool drawnAtOnce;
    };
    const Case cases[] = {
        {"a typed key's echo", "x", true},
        {"a flood right after it", QByteArray(256 * 1024, 'y'), false},
    };
    for (const Case& c : cases) {
        view.feed(c.bytes);
        EXPECT_TRUE(view.framePending()) << c.what;
        // Only the output event itself (queued by the view's session pump): a frame left to any timer
        // stays pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_EQ(!view.framePending(), c.drawnAtOnce) << c.what;
    }
}

// The echo of typed input is painted and sent to the display in the output's event itself; output that
// answers nothing waits for the repaint request's turn of the event loop, with whatever else is queued.
TEST(TerminalView, TheEchoOfTypedInputIsPaintedInTheOutputEvent)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.feed("$ ");
    ASSERT_TRUE(TestApp::settle(view));
    int paints = 0;
    QObject::connect(&view, &TerminalView::frameRendered, [&paints] { ++paints; });
    struct Case {
        const char* what;
        bool typed;
        bool paintedAtOnce;
    };
    const Case cases[] = {
        {"output after a key", true, true},
        {"output nobody asked for", false, false},
    };
    for (const Case& c : cases) {
        // Past the display-rate slot of the last frame, so that the frame is taken at once either way.
        std::this_thread::sleep_for(std::chrono::milliseconds(FramePacer::kDisplayIntervalMs + 5));
        if (c.typed)
            view.sendInput("x");
        const int before = paints;
        view.feed("x");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_FALSE(view.framePending()) << c.what;
        EXPECT_EQ(paints > before, c.paintedAtOnce) << c.what;
        ASSERT_TRUE(TestApp::settle(view));
    }
}

// Output that came within the display-rate slot of the last frame waits for the slot; an echo that comes
// while it waits is drawn at once, with it, rather than at the slot.
TEST(TerminalView, AnEchoDoesNotWaitForTheSlotOfEarlierOutput)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.feed("$ ");
    bool waiting = false;
    for (int attempt = 0; attempt < 20 && !waiting; ++attempt) {
        ASSERT_TRUE(TestApp::settle(view));
        std::this_thread::sleep_for(std::chrono::milliseconds(FramePacer::kDisplayIntervalMs + 5));
        view.feed("a"); // past the slot: drawn at once
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        view.feed("b"); // within it (unless this machine took the whole slot since)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        waiting = view.framePending();
    }
    ASSERT_TRUE(waiting) << "output within the slot waits for it";
    const int before = view.framesDrawn();
    view.sendInput("x");
    view.feed("x");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_FALSE(view.framePending());
    EXPECT_EQ(view.framesDrawn(), before + 1);
    EXPECT_TRUE(view.bufferText().contains("$ abx"));
}

// Between a typed key and its echo on screen the program's frame clock holds the drawer's frames (as the
// application wires it): a beat that came due while the shell was still answering comes after the echo.
TEST(TerminalView, ADrawerFrameDueBeforeTheEchoComesAfterIt)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    FrameClock clock;
    QObject::connect(&view, &TerminalView::userInputSent, &clock, [&clock] { clock.hold(600'000); });
    QObject::connect(&view, &TerminalView::echoShown, &clock, &FrameClock::resume);
    // The answer comes well after the clock's next beat.
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", "stty -echo; echo ready; read -r l; sleep 0.2; echo answered; cat"},
                                TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.bufferText().contains("ready"); }));
    ASSERT_TRUE(TestApp::settle(view));
    QString order; // i the key sent, p the answer painted, e the echo shown, f a drawer frame
    QObject panel;
    QObject::connect(&view, &TerminalView::userInputSent, [&] { order += u'i'; });
    QObject::connect(&view, &TerminalView::frameRendered, [&] {
        if (!order.contains(u'p') && view.bufferText().contains("answered"))
            order += u'p';
    });
    QObject::connect(&view, &TerminalView::echoShown, [&] { order += u'e'; });
    QTest::keyClick(&view, Qt::Key_Return);
    clock.wait(10, &panel, [&] { order += u'f'; });
    ASSERT_TRUE(TestApp::waitUntil([&] { return order.contains(u'f'); })) << order.toStdString();
    EXPECT_EQ(order, QStringLiteral("ipef"));
}

// After an echo is sent to the display the view waits for the display there and then, off the path of
// the next key's echo; that wait paints nothing and keeps every pixel of the window as it was.
TEST(TerminalView, WaitingForTheDisplayAfterAnEchoKeepsTheWindowsPixels)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.feed("$ ");
    ASSERT_TRUE(TestApp::settle(view));
    const QImage before = view.screen()->grabWindow(view.winId()).toImage();
    std::this_thread::sleep_for(std::chrono::milliseconds(FramePacer::kDisplayIntervalMs + 5));
    view.sendInput("x");
    view.feed("x");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the echo, then the wait it queues
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(TestApp::settle(view));
    const QImage after = view.screen()->grabWindow(view.winId()).toImage();
    ASSERT_EQ(after.size(), before.size());
    // The echo's cell changed; every row below the prompt's is as it was.
    EXPECT_NE(after, before);
    const int rowBelow = view.sizeForCells(40, 1).height();
    EXPECT_EQ(after.copy(0, rowBelow, after.width(), after.height() - rowBelow),
              before.copy(0, rowBelow, before.width(), before.height() - rowBelow));
}

// Output parsed while the window is being shown is in the window's first frame, not in a frame of its
// own one turn of the event loop later.
TEST(TerminalView, OutputParsedBeforeTheFirstFrameIsInThatFrame)
{
    TerminalView view;
    view.resize(view.sizeForCells(20, 4));
    view.feed("\x1b[41m      \x1b[0m\r\n\r\n\r\n\x1b[42m      \x1b[0m");
    ASSERT_TRUE(view.framePending());
    // No turn of the event loop between the output and the paint: the output's notice is still queued.
    const QImage frame = view.grab().toImage();
    EXPECT_TRUE(view.outputDrawn());
    EXPECT_FALSE(view.framePending());
    const QColor red = frame.pixelColor(view.cellWidth() * 2, view.cellHeight() / 2);
    const QColor green = frame.pixelColor(view.cellWidth() * 2, view.cellHeight() * 3 + view.cellHeight() / 2);
    const QColor blank = frame.pixelColor(view.cellWidth() * 15, view.cellHeight() * 2 + view.cellHeight() / 2);
    EXPECT_GT(red.red(), red.green() + 60) << red.name().toStdString();
    EXPECT_GT(green.green(), green.red() + 60) << green.name().toStdString();
    EXPECT_NE(red, blank);
}

// A child that writes line by line, one small write each: the reader posts one notice per frame at most,
// however many reads it makes, and the last bytes still reach the screen once the output stops.
TEST(TerminalView, ManySmallWritesWakeTheGuiOncePerFrameAndTheLastBytesShow)
{
    struct NoticeCounter : QObject {
        int notices = 0;
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            if (e->type() == QEvent::MetaCall && qobject_cast<TerminalPump*>(watched))
                ++notices;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.show();
    std::atomic<int> chunks{0};
    view.setRawOutputTap([&](const char*, size_t) { ++chunks; });
    // Short pauses between the writes, so that the reader sees them one by one, several per frame.
    ASSERT_TRUE(view.startChild(
        "/usr/bin/perl",
        {"-e",
         "$| = 1; for (0..399) { print \"line $_\\n\"; select(undef, undef, undef, 0.002) } print 'the last bytes'"},
        TestApp::childEnvironment(), "perl", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("the last bytes"); }, 120000))
        << view.screenText().toStdString();
    ASSERT_TRUE(TestApp::settle(view));
    QCoreApplication::instance()->removeEventFilter(&counter);
    EXPECT_TRUE(view.screenText().contains("line 399\nthe last bytes")) << view.screenText().toStdString();
    // Each notice is followed by a frame before the next can be posted; the child's exit is one more.
    EXPECT_LE(counter.notices, view.framesDrawn() + 2) << chunks << " reads, " << view.framesDrawn() << " frames";
    EXPECT_GT(view.framesDrawn(), 0);
}

// vim with a bar in insert mode and a block in normal mode: on Escape it hides the cursor, then in a later
// write changes its shape and shows it again where it was. Neither write touches the cursor's row, yet
// each changes how that row is drawn.
TEST(TerminalView, ACursorHiddenOrReshapedOnItsOwnRowIsRepainted)
{
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } log;
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    view.setFocus();
    // Insert mode, as vim left it after `i`: a blinking bar at the top left, the mode on the last row.
    view.feed("\x1b[H\x1b[2Jhello world\r\nsecond\x1b[10;1H\x1b[1m-- INSERT --\x1b[m\x1b[5 q\x1b[1;1H\x1b[?25h");
    ASSERT_TRUE(TestApp::settle(view));
    view.installEventFilter(&log);
    // Escape, in the two writes vim makes of it.
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"the cursor hidden", "\x1b[10;1H\x1b[K\x1b[1;1H\x1b[?25l\x1b[10;13H^[\x1b[1;1H"},
        {"a steady block shown again", "\x1b[10;13H  \x1b[1;1H\x1b[2 q\x1b[10;23H1,1\x1b[11CAll\x1b[1;1H\x1b[?25h"},
    };
    const QRect cursorCell(0, 0, view.cellWidth(), view.cellHeight());
    for (const Case& c : cases) {
        // Whatever was asked before is painted first, outside the log.
        QCoreApplication::processEvents();
        view.repaint();
        log.painted = QRegion();
        view.feed(c.bytes);
        ASSERT_TRUE(TestApp::settle(view)) << c.what;
        EXPECT_TRUE(TestApp::waitUntil([&] { return QRegion(cursorCell).subtracted(log.painted).isEmpty(); }, 2000))
            << c.what;
    }
    view.withTerminal([](const vt::Terminal& t) {
        EXPECT_TRUE(t.cursor().visible);
        EXPECT_EQ(t.cursor().shape, vt::CursorShape::Block);
    });
}

// tmux 3.3 gives a terminal 24-bit colour when it knows it by the name XTVERSION answers, or by an RGB
// flag in its terminfo entry; neither holds for QuorTerm's name and xterm-256color, so the README gives
// the line that turns it on. A real tmux in the view, with and without that line.
TEST(TerminalView, TmuxKeepsTrueColourWithTheReadmesSetting)
{
    const QString tmux = QStandardPaths::findExecutable(QStringLiteral("tmux"));
    if (tmux.isEmpty())
        GTEST_SKIP() << "no tmux on this machine (scripts/install-deps.sh installs it)";
    QFile readme(QStringLiteral(QUORTERM_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    static const QRegularExpression settingRe(QStringLiteral("^ +(set -as terminal-features .*)$"),
                                              QRegularExpression::MultilineOption);
    const QRegularExpressionMatch setting = settingRe.match(QString::fromUtf8(readme.readAll()));
    ASSERT_TRUE(setting.hasMatch()) << "the README's tmux line";

    struct Case {
        const char* what;
        QString config;
        bool rgb;
    };
    const Case cases[] = {
        {"tmux on its own", QString(), false},
        {"with the README's line", setting.captured(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString conf = dir.filePath(QStringLiteral("tmux.conf")), socket = dir.filePath(QStringLiteral("s"));
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.config.toUtf8() + "\n");
        file.close();
        TerminalView view;
        view.resize(view.sizeForCells(80, 24));
        ASSERT_TRUE(view.startChild(tmux, {"-S", socket, "-f", conf, "new-session", "/bin/sh"},
                                    TestApp::childEnvironment(), "tmux", dir.path()));
        auto features = [&] {
            QProcess query;
            query.start(tmux, {"-S", socket, "display-message", "-p", "#{client_termfeatures}"});
            query.waitForFinished(20000);
            return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
        };
        // tmux asks the terminal who it is as the client attaches; "title" is among the features from then.
        QString got;
        EXPECT_TRUE(TestApp::waitUntil([&] { return (got = features()).contains(QStringLiteral("title")); }))
            << got.toStdString();
        EXPECT_EQ(got.split(u',').contains(QStringLiteral("RGB")), c.rgb) << got.toStdString();
        QProcess::execute(tmux, {"-S", socket, "kill-server"});
        EXPECT_TRUE(TestApp::waitUntil([&] { return view.childPid() == 0; }));
    }
}
