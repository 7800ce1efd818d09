#include "TestApp.h"
#include "ui/term/TerminalView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Starts `script` under /bin/sh and waits for it to end.
bool runToExit(TerminalView& view, const QString& script)
{
    bool exited = false;
    auto c = QObject::connect(&view, &TerminalView::childExited, [&] { exited = true; });
    const bool ok = view.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/") &&
                    TestApp::waitUntil([&] { return exited; });
    QObject::disconnect(c);
    return ok;
}

} // namespace

TEST(TerminalViewHold, ReleasedOutputIsShownInOrderAfterFedText)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    view.holdOutput();
    EXPECT_TRUE(view.outputHeld());
    ASSERT_TRUE(runToExit(view, "printf 'first\\r\\n'; printf 'second\\r\\n'; printf '\\033]133;A\\007third\\r\\n'"));
    int reports = 0;
    view.addEscapeObserver([&](const vt::OscReport&) { ++reports; });

    view.feed("intro\r\n"); // fed text is never held
    EXPECT_EQ(view.screenText().split('\n').first(), "intro");
    EXPECT_FALSE(view.screenText().contains("first"));
    EXPECT_EQ(reports, 0);

    view.releaseOutput();
    EXPECT_FALSE(view.outputHeld());
    const QStringList screen = view.screenText().split('\n');
    ASSERT_GE(screen.size(), 4);
    EXPECT_EQ(screen.mid(0, 4), (QStringList{"intro", "first", "second", "third"}));
    EXPECT_EQ(reports, 1); // kept sequences reach the observers when they are shown
}

TEST(TerminalViewHold, CapHandlerRunsOnceWhenHeldOutputPassesTheCap)
{
    TerminalView view;
    view.resize(view.sizeForCells(80, 10));
    view.setOutputCap(4000);
    EXPECT_EQ(view.outputCap(), 4000);
    int capCalls = 0;
    view.setOutputCapHandler([&] { ++capCalls; });
    view.holdOutput();
    // 200 lines of 50 bytes: 10,000 bytes, well past the cap, then a last line to check order.
    ASSERT_TRUE(runToExit(view, "i=0; while [ $i -lt 200 ]; do printf '%049d\\n' $i; i=$((i+1)); done; printf 'LAST'"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return capCalls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(capCalls, 1);
    EXPECT_TRUE(view.outputHeld()); // the handler decides; the view keeps holding and keeping

    view.releaseOutput();
    const QString all = view.bufferText();
    EXPECT_TRUE(all.contains(QString("%1").arg(0, 49, 10, QChar('0'))));
    EXPECT_TRUE(all.contains(QString("%1").arg(199, 49, 10, QChar('0'))));
    EXPECT_TRUE(view.screenText().contains("LAST"));

    // A new hold reports the cap again.
    view.holdOutput();
    ASSERT_TRUE(runToExit(view, "i=0; while [ $i -lt 100 ]; do printf '%049d\\n' $i; i=$((i+1)); done"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return capCalls == 2; }));
    view.releaseOutput();
}

TEST(TerminalViewHold, WillSendHookRunsBeforeTypedAndComposedInputWhichStillGoes)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 10));
    std::vector<QString> screensAtHook;
    view.setWillSendUserInput([&] { screensAtHook.push_back(view.screenText()); });
    // The child echoes what it reads, so the screen shows what was sent.
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", "stty -echo; while IFS= read -r l; do echo \"got:$l\"; done"},
                                TestApp::childEnvironment(), "sh", "/"));
    for (const char* ch : {"h", "i"}) {
        QKeyEvent press(QEvent::KeyPress, ch[0] == 'h' ? Qt::Key_H : Qt::Key_I, Qt::NoModifier, ch);
        QCoreApplication::sendEvent(&view, &press);
    }
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("ü"));
    QCoreApplication::sendEvent(&view, &ime);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_EQ(screensAtHook.size(), 4u);
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("got:hiü"); }));

    // Program input (sendInput) is not user input: no hook.
    view.sendInput("x\n");
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("got:x"); }));
    EXPECT_EQ(screensAtHook.size(), 4u);

    // Once cleared, the hook is gone and input still flows.
    view.setWillSendUserInput(nullptr);
    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
    QCoreApplication::sendEvent(&view, &z);
    QCoreApplication::sendEvent(&view, &enter);
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.screenText().contains("got:z"); }));
    EXPECT_EQ(screensAtHook.size(), 4u);
}
