#include "TestApp.h"
#include "core/system/Clipboard.h"
#include "platform/X11ClipboardReader.h"
#include "ui/term/TerminalView.h"
#include "vt/input/KeyEncoder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// A child that reads exactly `count` bytes in raw mode and prints them in hex between "IN[" and
// "]", so a test sees precisely what the view sent.
class InputProbe {
public:
    InputProbe(TerminalView& view, int count) : m_view(view)
    {
        const QString script = QStringLiteral("stty raw -echo; printf READY; "
                                              "x=$(dd bs=1 count=%1 2>/dev/null | od -An -v -tx1 | tr -d ' \\n'); "
                                              "printf 'IN[%s]' \"$x\"")
                                   .arg(count);
        m_started = view.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/") &&
                    TestApp::waitUntil([&] { return view.screenText().contains("READY"); });
    }
    bool started() const { return m_started; }
    // The bytes received, as hex; empty when they did not all arrive in time.
    std::string received()
    {
        static const QRegularExpression re(QStringLiteral("IN\\[([0-9a-f]*)\\]"));
        QRegularExpressionMatch m;
        // The hex may wrap onto further rows.
        auto text = [&] { return m_view.bufferText().remove('\n'); };
        TestApp::waitUntil([&] { return (m = re.match(text())).hasMatch(); }, 5000);
        return m.hasMatch() ? m.captured(1).toStdString() : "<not all arrived: " + text().toStdString() + ">";
    }

private:
    TerminalView& m_view;
    bool m_started = false;
};

std::string hex(std::string_view bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void key(TerminalView& view, int k, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QKeyEvent e(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(&view, &e);
}

QPoint cellCenter(const TerminalView& view, int col, int row)
{
    return QPoint(col * view.cellWidth() + view.cellWidth() / 2, row * view.cellHeight() + view.cellHeight() / 2);
}

void mouse(TerminalView& view, QEvent::Type type, QPoint pos, Qt::MouseButton button,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), QPointF(view.mapToGlobal(pos)), button, held, mods);
    QCoreApplication::sendEvent(&view, &e);
}

void wheel(TerminalView& view, QPoint pos, int notches, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent e(QPointF(pos), QPointF(view.mapToGlobal(pos)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &e);
}

// Hands `text` to xsel, which then owns the clipboard as another program; true once it does.
bool ownByXsel(const QByteArray& text)
{
    QProcess xsel;
    xsel.start(QStringLiteral("xsel"), {QStringLiteral("--clipboard"), QStringLiteral("--input")});
    if (!xsel.waitForStarted(20000)) {
        ADD_FAILURE() << "xsel is missing: make deps installs it";
        return false;
    }
    xsel.write(text);
    xsel.closeWriteChannel();
    return xsel.waitForFinished(20000) &&
           TestApp::waitUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); });
}

} // namespace

TEST(TerminalViewInput, KeysReachTheChildAsXtermSendsThem)
{
    struct Case {
        const char* name;
        QByteArray modes; // fed first, as if the program had set them
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::string expected;
    };
    const Case cases[] = {
        {"letter", "", Qt::Key_A, Qt::NoModifier, "a", "a"},
        {"ctrl+c", "", Qt::Key_C, Qt::ControlModifier, "\x03", "\x03"},
        {"alt+x", "", Qt::Key_X, Qt::AltModifier, "x", "\x1bx"},
        {"return", "", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
        {"backspace", "", Qt::Key_Backspace, Qt::NoModifier, "\x08", "\x7f"},
        {"up", "", Qt::Key_Up, Qt::NoModifier, "", "\x1b[A"},
        {"up, application cursor keys", "\x1b[?1h", Qt::Key_Up, Qt::NoModifier, "", "\x1bOA"},
        {"ctrl+right", "", Qt::Key_Right, Qt::ControlModifier, "", "\x1b[1;5C"},
        {"shift+tab", "", Qt::Key_Backtab, Qt::ShiftModifier, "", "\x1b[Z"},
        {"f5", "", Qt::Key_F5, Qt::NoModifier, "", "\x1b[15~"},
        {"euro sign", "", Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("€"), "\xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clipboard board(QGuiApplication::clipboard());
        TerminalView view(nullptr, nullptr, &board);
        view.resize(view.sizeForCells(60, 6));
        InputProbe probe(view, int(c.expected.size()));
        ASSERT_TRUE(probe.started());
        if (!c.modes.isEmpty())
            view.feed(c.modes);
        key(view, c.key, c.mods, c.text);
        EXPECT_EQ(probe.received(), hex(c.expected));
    }
}

TEST(TerminalViewInput, MouseReportsGoToProgramsThatAskAndShiftSelectsInstead)
{
    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    const std::string press = "\x1b[<0;3;2M", release = "\x1b[<0;3;2m";
    InputProbe probe(view, int(press.size() + release.size()));
    ASSERT_TRUE(probe.started());
    view.feed("\x1b[?1000h\x1b[?1006h");
    // With Shift the terminal selects; nothing goes to the program.
    mouse(view, QEvent::MouseButtonPress, cellCenter(view, 0, 0), Qt::LeftButton, Qt::ShiftModifier);
    mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 0, 0), Qt::LeftButton, Qt::ShiftModifier);
    mouse(view, QEvent::MouseButtonPress, cellCenter(view, 2, 1), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 2, 1), Qt::LeftButton);
    EXPECT_EQ(probe.received(), hex(press + release));
}

TEST(TerminalViewInput, WheelOnTheAlternateScreenSendsArrowKeys)
{
    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    const std::string expected = "\x1b[A\x1b[A\x1b[A\x1bOB\x1bOB\x1bOB";
    InputProbe probe(view, int(expected.size()));
    ASSERT_TRUE(probe.started());
    view.feed("\x1b[?1049h");
    wheel(view, cellCenter(view, 1, 1), 1);  // three lines up
    view.feed("\x1b[?1h");                   // application cursor keys change the arrows' form
    wheel(view, cellCenter(view, 1, 1), -1); // three lines down
    EXPECT_EQ(probe.received(), hex(expected));
}

TEST(TerminalViewInput, WheelScrollsTheScrollbackOnTheMainScreen)
{
    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    QByteArray text;
    for (int i = 0; i < 50; ++i)
        text += "row " + QByteArray::number(i) + "\r\n";
    view.feed(text);
    const qint64 live = view.snapshot().topRow;
    wheel(view, cellCenter(view, 1, 1), 2);
    EXPECT_EQ(view.snapshot().topRow, live - 2 * TerminalView::kWheelLines);
    wheel(view, cellCenter(view, 1, 1), -1);
    EXPECT_EQ(view.snapshot().topRow, live - TerminalView::kWheelLines);
    wheel(view, cellCenter(view, 1, 1), -5);
    EXPECT_TRUE(view.followsOutput());
}

TEST(TerminalViewInput, FocusChangesAreReportedWhenAsked)
{
    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    InputProbe probe(view, 6);
    ASSERT_TRUE(probe.started());
    QFocusEvent ignoredOut(QEvent::FocusOut); // before 1004 is set: not reported
    QCoreApplication::sendEvent(&view, &ignoredOut);
    view.feed("\x1b[?1004h");
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&view, &in);
    QCoreApplication::sendEvent(&view, &out);
    EXPECT_EQ(probe.received(), hex("\x1b[I\x1b[O"));
}

TEST(TerminalViewInput, PasteIsBracketedWhenTheProgramAsks)
{
    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    const QString text = QStringLiteral("echo a\x1b[201~b\nnext");
    const QByteArray utf8 = text.toUtf8();
    const std::string expected =
        vt::KeyEncoder::encodePaste(std::string_view(utf8.constData(), size_t(utf8.size())), true);
    ASSERT_EQ(expected.rfind("\x1b[200~", 0), 0u);
    InputProbe probe(view, int(expected.size()));
    ASSERT_TRUE(probe.started());
    int hookCalls = 0;
    view.setWillSendUserInput([&] { ++hookCalls; });
    QGuiApplication::clipboard()->setText(text);
    view.feed("\x1b[?2004h");
    key(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(probe.received(), hex(expected));
    EXPECT_EQ(hookCalls, 1);
}

// A large copy held by another program (xsel) comes through the event loop: the chord returns before
// any of it is read, and every byte reaches the child.
TEST(TerminalViewInput, ALargeCopyOfAnotherProgramPastesWithoutHoldingTheWindow)
{
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i)
        text += "word" + QByteArray::number(i) + ' ';
    const QString received = dir.filePath(QStringLiteral("received"));
    ASSERT_TRUE(ownByXsel(text));

    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    const QString script =
        QStringLiteral("stty raw -echo; printf READY; head -c %1 > '%2'; printf DONE").arg(text.size()).arg(received);
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("READY"); }));
    int sent = 0;
    view.setWillSendUserInput([&] { ++sent; });

    key(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sent, 0) << "the chord waited for the copy";
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("DONE"); }, 60000));
    EXPECT_EQ(sent, 1);
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == text);
    QProcess::execute(QStringLiteral("xsel"), {QStringLiteral("--clipboard"), QStringLiteral("--clear")});
}

// A copy larger than a paste takes whole is not pasted in part: a cut paste would run or save the wrong text.
TEST(TerminalViewInput, ACopyTooLargeToPasteWholeIsNotPastedInPart)
{
    const QByteArray line = QByteArray(1023, 'x') + '\n';
    ASSERT_TRUE(ownByXsel(line.repeated(X11ClipboardReader::textBytes / line.size() + 1)));

    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", "stty raw -echo; printf READY; sleep 600"},
                                TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("READY"); }));
    int sent = 0;
    view.setWillSendUserInput([&] { ++sent; });
    QSignalSpy missed(&view, &TerminalView::pasteMissed);

    key(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(TestApp::waitUntil([&] { return missed.size() == 1; }, 60000));
    EXPECT_EQ(missed.front().front().value<TerminalPaneRules::PasteMiss>(), TerminalPaneRules::PasteMiss::tooLarge);
    EXPECT_EQ(sent, 0);
    QProcess::execute(QStringLiteral("xsel"), {QStringLiteral("--clipboard"), QStringLiteral("--clear")});
}

namespace {

// Megabytes of lines in every shape a paste encodes: line ends of both kinds, ESC and C1 controls that a
// bracketed paste drops, and text beyond ASCII.
QByteArray mixedLines(qsizetype size)
{
    QByteArray text;
    for (int i = 0; text.size() < size; ++i)
        text += "line " + QByteArray::number(i) +
                (i % 3 ? " caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\n" : " \x1b[31mred\xc2\x85\r\n");
    return text;
}

// Starts a child that keeps the next `count` bytes it reads in `file`, then prints DONE.
bool keepInput(TerminalView& view, qsizetype count, const QString& file)
{
    const QString script =
        QStringLiteral("stty raw -echo; printf READY; head -c %1 > '%2'; printf DONE").arg(count).arg(file);
    return view.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/") &&
           TestApp::waitUntil([&] { return view.screenText().contains("READY"); });
}

// Makes the program the clipboard's owner with `text`. Qt takes the selection at the time of the last
// event it heard from the server, which may be older than another program's (xsel's) taking of it; a
// window of its own shown brings it events of the present.
bool ownClipboard(const QString& text)
{
    QWidget window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.setWindowTitle(QStringLiteral("owner"));
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setText(text);
    return QGuiApplication::clipboard()->ownsClipboard();
}

QByteArray kept(TerminalView& view, const QString& file)
{
    if (!TestApp::waitUntil([&] { return view.screenText().contains("DONE"); }, 60000))
        return "<not all arrived>";
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<no file>");
}

} // namespace

// A paste of megabytes reaches the child exactly as a small one would, bracketed or not, whether the copy
// is the program's own or another program's.
TEST(TerminalViewInput, ALargePasteReachesTheChildByteForByte)
{
    struct Case {
        const char* name;
        bool anotherProgram;
        bool bracketed;
    };
    const Case cases[] = {
        {"own copy", false, false},
        {"own copy, bracketed", false, true},
        {"another program's copy, bracketed", true, true},
    };
    const QByteArray text = mixedLines(3 * 1024 * 1024);
    ASSERT_GT(text.size(), TerminalView::kPasteMadeHere);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("received"));
        const std::string expected =
            vt::KeyEncoder::encodePaste(std::string_view(text.constData(), size_t(text.size())), c.bracketed);
        if (c.anotherProgram)
            ASSERT_TRUE(ownByXsel(text));
        else
            ASSERT_TRUE(ownClipboard(QString::fromUtf8(text)));

        Clipboard board(QGuiApplication::clipboard());
        TerminalView view(nullptr, nullptr, &board);
        view.resize(view.sizeForCells(40, 6));
        ASSERT_TRUE(keepInput(view, qsizetype(expected.size()), file));
        if (c.bracketed)
            view.feed("\x1b[?2004h");
        int sent = 0;
        view.setWillSendUserInput([&] { ++sent; });
        key(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        const QByteArray received = kept(view, file);
        EXPECT_EQ(received.size(), qsizetype(expected.size()));
        EXPECT_TRUE(received == QByteArray::fromStdString(expected));
        EXPECT_EQ(sent, 1);
        if (c.anotherProgram)
            QProcess::execute(QStringLiteral("xsel"), {QStringLiteral("--clipboard"), QStringLiteral("--clear")});
    }
}

// What is typed, or sent by any other way, after a paste reaches the child after the paste, however long
// the paste takes to prepare.
TEST(TerminalViewInput, InputAfterALargePasteFollowsIt)
{
    const QByteArray text = mixedLines(2 * 1024 * 1024);
    const std::string pasted =
        vt::KeyEncoder::encodePaste(std::string_view(text.constData(), size_t(text.size())), false);
    const QByteArray expected = QByteArray::fromStdString(pasted) + "Z" + "\x1b[I" + "tail";
    ASSERT_TRUE(ownClipboard(QString::fromUtf8(text)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("received"));

    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    ASSERT_TRUE(keepInput(view, expected.size(), file));
    view.feed("\x1b[?1004h");
    key(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    key(view, Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z"));
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&view, &in);
    view.sendInput("tail");
    const QByteArray received = kept(view, file);
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received.left(qsizetype(pasted.size())) == QByteArray::fromStdString(pasted));
    EXPECT_EQ(received.mid(qsizetype(pasted.size())).toStdString(), "Z\x1b[Itail");
}

namespace {

// Numbered lines of about `size` bytes, each ended by LF, about 70 bytes long.
QByteArray numberedLines(qsizetype size)
{
    QByteArray text;
    for (int i = 0; text.size() < size; ++i)
        text += "line " + QByteArray::number(i).rightJustified(6, '0') +
                " of the numbered paste, as a user has it in a file of notes\n";
    return text;
}

// Hands `text` to xclip, which then holds the selection as another program; true once the program no
// longer holds a copy of its own there.
bool ownByXclip(const Clipboard& board, const QByteArray& text, bool primary)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                          primary ? QStringLiteral("primary") : QStringLiteral("clipboard")});
    if (!xclip.waitForStarted(20000)) {
        ADD_FAILURE() << "xclip is missing: make deps installs it";
        return false;
    }
    xclip.write(text);
    xclip.closeWriteChannel();
    QClipboard* cb = QGuiApplication::clipboard();
    return xclip.waitForFinished(20000) &&
           TestApp::waitUntil([&] { return primary ? !cb->ownsSelection() : !board.held().has_value(); });
}

void clearSelections()
{
    QProcess::execute(QStringLiteral("xsel"), {QStringLiteral("--clipboard"), QStringLiteral("--clear")});
    QProcess::execute(QStringLiteral("xsel"), {QStringLiteral("--primary"), QStringLiteral("--clear")});
}

} // namespace

// Keys typed at a person's pace right after a paste reach the child after it, Return included, while the
// copy is still on its way: the program's own copy (held by its clipboard owner) as well as another
// program's, by the chord or the middle button. A mouse or focus report waits behind it as well.
TEST(TerminalViewInput, KeysTypedRightAfterAPasteFollowItWhileTheCopyComes)
{
    struct Case {
        const char* name;
        enum { own, clipboard, primary } copy;
    };
    const Case cases[] = {
        {"own copy, Ctrl+Shift+V", Case::own},
        {"another program's copy, Ctrl+Shift+V", Case::clipboard},
        {"another program's selection, middle button", Case::primary},
    };
    const QByteArray text = numberedLines(3 * 1024 * 1024);
    const std::string pasted =
        vt::KeyEncoder::encodePaste(std::string_view(text.constData(), size_t(text.size())), false);
    const std::string typed = "abcdefghij\x1b[I\r";
    const QByteArray expected = QByteArray::fromStdString(pasted + typed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clipboard board(QGuiApplication::clipboard());
        if (c.copy == Case::own)
            board.put(QString::fromUtf8(text));
        else
            ASSERT_TRUE(ownByXclip(board, text, c.copy == Case::primary));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("received"));
        TerminalView view(nullptr, nullptr, &board);
        view.resize(view.sizeForCells(40, 6));
        ASSERT_TRUE(keepInput(view, expected.size(), file));
        view.feed("\x1b[?1004h");

        if (c.copy == Case::primary) {
            mouse(view, QEvent::MouseButtonPress, cellCenter(view, 1, 1), Qt::MiddleButton);
            mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 1, 1), Qt::MiddleButton);
        } else {
            key(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        }
        for (char letter = 'a'; letter <= 'j'; ++letter) {
            QTest::qWait(25);
            key(view, Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QChar(letter)));
        }
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&view, &in);
        key(view, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));

        const QByteArray received = kept(view, file);
        ASSERT_EQ(received.size(), expected.size());
        EXPECT_EQ(received.indexOf("abcdefghij"), qsizetype(pasted.size())) << "where the keys came";
        EXPECT_TRUE(received.left(qsizetype(pasted.size())) == QByteArray::fromStdString(pasted));
        EXPECT_EQ(received.mid(qsizetype(pasted.size())).toStdString(), typed);
        if (c.copy != Case::own)
            clearSelections();
    }
}

// A large paste into a program that reads it while the tty echoes (cat) shows whole: every line on the
// screen and in the output handed on to a session log, and the program gets every byte.
TEST(TerminalViewInput, ALargePasteIntoCatIsEchoedWhole)
{
    const QByteArray text = numberedLines(600 * 1024);
    const qsizetype lines = text.count('\n');
    Clipboard board(QGuiApplication::clipboard());
    board.put(QString::fromUtf8(text));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("received"));

    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(100, 24));
    std::mutex mutex;
    QByteArray tapped;
    view.setRawOutputTap([&](const char* data, size_t size) {
        std::lock_guard lock(mutex);
        tapped.append(data, qsizetype(size));
    });
    const QString script = QStringLiteral("printf 'READY\\n'; cat > '%1'; printf DONE").arg(file);
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("READY"); }));

    key(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(TestApp::waitUntil([&] { return QFileInfo(file).size() == text.size(); }, 60000));
    key(view, Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("DONE"); }, 60000));
    view.setRawOutputTap({});

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll() == text);
    QByteArray echo = text;
    echo.replace("\n", "\r\n");
    const QByteArray log = tapped;
    EXPECT_EQ(log.size(), qsizetype(7 + echo.size() + 4));
    EXPECT_TRUE(log.contains(echo)) << "lines echoed whole: " << log.count("file of notes\r\n") << " of " << lines;
    // Each line on a row of its own, in order.
    const QStringList rows = view.bufferText().split('\n');
    qsizetype shown = 0, row = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype at = rows.indexOf(QString::fromLatin1(line), row);
        if (at >= 0) {
            ++shown;
            row = at + 1;
        }
    }
    EXPECT_EQ(shown, lines);
}

TEST(TerminalViewInput, MouseSelectsCellsWordsAndLines)
{
    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    view.show();
    view.feed("hello wide-world/path ok\r\nsecond line");
    struct Case {
        const char* name;
        std::function<void()> gesture;
        QString expected;
    };
    const Case cases[] = {
        {"drag",
         [&] {
             mouse(view, QEvent::MouseButtonPress, cellCenter(view, 0, 0), Qt::LeftButton);
             mouse(view, QEvent::MouseMove, cellCenter(view, 4, 0), Qt::LeftButton);
             mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 4, 0), Qt::LeftButton);
         },
         "hello"},
        {"drag across rows",
         [&] {
             mouse(view, QEvent::MouseButtonPress, cellCenter(view, 22, 0), Qt::LeftButton);
             mouse(view, QEvent::MouseMove, cellCenter(view, 5, 1), Qt::LeftButton);
             mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 5, 1), Qt::LeftButton);
         },
         "ok\nsecond"},
        {"double click",
         [&] {
             mouse(view, QEvent::MouseButtonDblClick, cellCenter(view, 9, 0), Qt::LeftButton);
             mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 9, 0), Qt::LeftButton);
         },
         "wide-world/path"},
        {"shift click extends",
         [&] {
             mouse(view, QEvent::MouseButtonPress, cellCenter(view, 0, 0), Qt::LeftButton);
             mouse(view, QEvent::MouseMove, cellCenter(view, 2, 0), Qt::LeftButton);
             mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 2, 0), Qt::LeftButton);
             mouse(view, QEvent::MouseButtonPress, cellCenter(view, 8, 0), Qt::LeftButton, Qt::ShiftModifier);
             mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 8, 0), Qt::LeftButton, Qt::ShiftModifier);
         },
         "hello wid"},
        {"triple click",
         [&] {
             mouse(view, QEvent::MouseButtonDblClick, cellCenter(view, 3, 1), Qt::LeftButton);
             mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 3, 1), Qt::LeftButton);
             mouse(view, QEvent::MouseButtonPress, cellCenter(view, 3, 1), Qt::LeftButton);
             mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 3, 1), Qt::LeftButton);
         },
         "second line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.selectNone();
        c.gesture();
        EXPECT_EQ(view.selectedText().value_or("<none>"), c.expected);
        // Let the double-click interval pass so the next gesture starts fresh.
        TestApp::waitUntil([] { return false; }, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
    // A click without a drag selects nothing.
    mouse(view, QEvent::MouseButtonPress, cellCenter(view, 1, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 1, 0), Qt::LeftButton);
    EXPECT_FALSE(view.hasSelection());
}

TEST(TerminalViewInput, CopyPutsTheSelectionOnTheClipboard)
{
    Clipboard board(QGuiApplication::clipboard());
    TerminalView view(nullptr, nullptr, &board);
    view.resize(view.sizeForCells(40, 6));
    view.feed("copy me please");
    mouse(view, QEvent::MouseButtonPress, cellCenter(view, 5, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseMove, cellCenter(view, 6, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 6, 0), Qt::LeftButton);
    ASSERT_EQ(view.selectedText(), QString("me"));
    QClipboard* cb = QGuiApplication::clipboard();
    if (cb->supportsSelection()) { // X primary on release
        EXPECT_EQ(cb->text(QClipboard::Selection), "me");
    }
    cb->setText("old");
    key(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cb->text(), "me");
}

TEST(TerminalViewInput, LinksOpenThroughTheOverridableRequest)
{
    class Recorder : public TerminalView {
    public:
        void openLink(const QString& text, const QMap<QString, QString>& params) override
        {
            opened.push_back({text, params});
        }
        std::vector<std::pair<QString, QMap<QString, QString>>> opened;
    };
    Recorder view;
    view.resize(view.sizeForCells(60, 6));
    view.feed("\x1b]8;id=7:x=y;https://example.org/a\x1b\\click\x1b]8;;\x1b\\ see https://qt.io/x). plain");
    // A plain click opens an OSC 8 link; a plain click on a detected URL does not.
    mouse(view, QEvent::MouseButtonPress, cellCenter(view, 2, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 2, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonPress, cellCenter(view, 14, 0), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 14, 0), Qt::LeftButton);
    // Ctrl+click opens the detected URL, without the closing bracket and full stop after it.
    mouse(view, QEvent::MouseButtonPress, cellCenter(view, 20, 0), Qt::LeftButton, Qt::ControlModifier);
    mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 20, 0), Qt::LeftButton, Qt::ControlModifier);
    // Ctrl+click on plain text opens nothing.
    mouse(view, QEvent::MouseButtonPress, cellCenter(view, 30, 0), Qt::LeftButton, Qt::ControlModifier);
    mouse(view, QEvent::MouseButtonRelease, cellCenter(view, 30, 0), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(view.opened.size(), 2u);
    EXPECT_EQ(view.opened[0].first, "https://example.org/a");
    EXPECT_EQ(view.opened[0].second, (QMap<QString, QString>{{"id", "7"}, {"x", "y"}}));
    EXPECT_EQ(view.opened[1].first, "https://qt.io/x");
    EXPECT_TRUE(view.opened[1].second.isEmpty());
}

// A URL longer than a row is one link over the rows it wraps onto: hovering any of them with Ctrl
// underlines all of it, a Ctrl+click on any of them opens all of it, and the underline goes with the text.
TEST(TerminalViewInput, AWrappedUrlIsOneLinkOnEveryRowItTakes)
{
    class Recorder : public TerminalView {
    public:
        void openLink(const QString& text, const QMap<QString, QString>&) override { opened << text; }
        QStringList opened;
    };
    Recorder view;
    view.resize(view.sizeForCells(40, 6));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString url = QStringLiteral("https://example.com/") + QString(60, u'b') + QStringLiteral("/end");
    view.feed("\x1b[?25l$ echo\r\n" + url.toLatin1() + "\r\n$ "); // no blinking cursor in the pictures
    ASSERT_TRUE(TestApp::settle(view));
    const QImage plain = view.grab().toImage();
    auto rowImage = [&](const QImage& image, int row) {
        return image.copy(0, row * view.cellHeight(), 40 * view.cellWidth(), view.cellHeight());
    };
    auto move = [&](QPoint pos, Qt::KeyboardModifiers mods) {
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(view.mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                      mods);
        QCoreApplication::sendEvent(&view, &e);
    };
    // The URL takes rows 1 and 2 whole and 4 columns of row 3.
    struct Case {
        int col, row;
    };
    for (const Case& c : {Case{5, 1}, Case{10, 2}, Case{1, 3}}) {
        SCOPED_TRACE(c.row);
        move(cellCenter(view, c.col, c.row), Qt::ControlModifier);
        const QImage hovered = view.grab().toImage();
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(rowImage(hovered, row) != rowImage(plain, row), row >= 1 && row <= 3) << "row " << row;
        // Past the URL's end on its last row nothing is underlined.
        const QRect after(5 * view.cellWidth(), 3 * view.cellHeight(), 30 * view.cellWidth(), view.cellHeight());
        EXPECT_EQ(hovered.copy(after), plain.copy(after));
        mouse(view, QEvent::MouseButtonPress, cellCenter(view, c.col, c.row), Qt::LeftButton, Qt::ControlModifier);
        mouse(view, QEvent::MouseButtonRelease, cellCenter(view, c.col, c.row), Qt::LeftButton, Qt::ControlModifier);
    }
    EXPECT_EQ(view.opened, QStringList({url, url, url}));

    // Cleared under a still mouse: no underline is left, as after the mouse leaves the link.
    view.feed("\x1b[H\x1b[2J");
    ASSERT_TRUE(TestApp::settle(view));
    const QImage cleared = view.grab().toImage();
    move(cellCenter(view, 10, 2), Qt::NoModifier);
    EXPECT_EQ(cleared, view.grab().toImage());
}
