// Quitting, closing windows and tabs, bringing windows back and to the front: real keys and clicks
// through the X server, under a window manager.
#include "LiveAppFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/app/SingleInstance.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/chrome/TitleBar.h"
#include "ui/help/HelpWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/CloseConfirmation.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/theme/ThemeEditorWindow.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWindow>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Drives a live terminal application with keys and clicks sent through xdotool and checks which
// windows stay, go, hide or come to the front, and when a question is asked. A typical test
// launches the app through the fixture, puts a program in a terminal, activates a window, sends a
// chord and waits on a condition instead of a fixed time. BoxAnswer polls beside this for message
// boxes, answers them and keeps what they asked. Chords that should end the run are sent inside
// runUntilTheProgramEnds, whose exit code tells a normal end from a hang. The variable exists only
// to register the QApplication environment during static initialisation.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Answers the first message box of `name` to appear, whatever loop is running then (a box opened in a
// close event runs a loop of its own): records what it asked, then `answer` acts on it.
// Answers the named box through the real keyboard or mouse. Under load the window manager can take a while
// to show and focus it, and a key or click sent before then is lost while the box's own loop waits on:
// the answer waits for the focused, drawn box, and is given again while the same box stays up.
class BoxAnswer : public QObject {
public:
    // Polling starts at once, so the object has to exist before the key or click that opens the
    // box. The timer also fires inside a modal box's nested event loop, which is why an answer can
    // be given while the test itself is stuck in that loop.
    BoxAnswer(const QString& name, std::function<void(QMessageBox*)> answer) : m_name(name), m_answer(std::move(answer))
    {
        m_poll.setInterval(50);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }
    // Sets the answer for the next box and starts polling again. The count in asked is kept, so a
    // test that rearms once expects 2 after the second box, not 1. The recorded texts stay as they
    // were until another box is answered.
    void rearm(std::function<void(QMessageBox*)> answer)
    {
        m_answer = std::move(answer);
        m_answered = nullptr;
        m_poll.start();
    }

    // Number of boxes answered, not of answers sent: a repeated answer to the same box leaves it
    // alone. It goes up before the answer is given, so a test that needs the box gone must also
    // wait for the modal widget to disappear.
    int asked = 0;
    // This and the two strings below hold the wording of the latest box, copied while it was up,
    // so they can be compared after the box is destroyed.
    QString text;
    QString detail;
    QString defaultButton;

private:
    // Works in two phases. Until a box is answered it searches the top-level widgets for a visible
    // one with the right object name; afterwards it only watches that box, repeating the answer
    // every three seconds or so until the box goes.
    void poll()
    {
        // A box destroyed between two polls has already cleared this guarded pointer. The search
        // below then simply goes on, and a further box of the same name would be answered and
        // counted as well, which lets the tests notice a question asked twice.
        if (m_answered) {
            if (!m_answered->isVisible()) {
                m_answered = nullptr;
                m_poll.stop();
            } else if (m_since.elapsed() > 3000) {
                // The clock restarts before the answer is called, so the next repeat is a full
                // three seconds away even if the answer itself takes time.
                m_since.restart();
                m_answer(m_answered);
            }
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->objectName() != m_name)
                continue;
            // The first sighting starts the clock for this box. Without the restart, the wait
            // below would be measured from some earlier box and could be over at once.
            if (box != m_seen) {
                m_seen = box;
                m_since.restart();
            }
            // Active means the keyboard goes to the box, exposed means it is on screen for a click
            // to hit. Both are needed because the same class serves answers by key and by mouse.
            const bool ready =
                QApplication::activeWindow() == box && box->windowHandle() && box->windowHandle()->isExposed();
            // Patience ends after three seconds: a box that never becomes active is still counted
            // and answered, so the test fails on its own checks or carries on instead of waiting
            // in the box's loop.
            if (!ready && m_since.elapsed() < 3000)
                return;
            // Everything is recorded before the answer runs, since the answer may close the box.
            // m_answered is set before the call too, so a poll that fires during the answer finds
            // the box already dealt with.
            ++asked;
            text = box->text();
            detail = box->informativeText();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            m_answered = box;
            m_since.restart();
            m_answer(box);
            return;
        }
    }

    QString m_name;
    // Runs on the GUI thread from the poll timer, possibly several times for one box, so it must
    // bear repetition. Whatever it captures by reference has to live until it is replaced or this
    // object goes.
    std::function<void(QMessageBox*)> m_answer;
    QTimer m_poll;
    // The box the clock was last started for. Being a guarded pointer it turns null when that box
    // dies, so a new box at the same address is not mistaken for the old one.
    QPointer<QMessageBox> m_seen;
    QPointer<QMessageBox> m_answered;
    // Has two uses: the time since the box was first seen while waiting for it to be ready, then
    // the time since the last answer while waiting for it to go.
    QElapsedTimer m_since;
};

// Compares the whole text, so a button whose text carries a mnemonic "&" would not match its plain
// title. Gives null when no button matches.
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == title)
            return b;
    return nullptr;
}

// Signal 0 delivers nothing and only reports whether the process can be signalled. The check for a
// positive pid matters because kill() takes 0 and negative numbers as process groups. A child that
// has exited but has not been reaped still counts as alive, so callers wait for false instead of
// testing once.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// Adds to the live-app fixture the steps these tests share: opening a tab, occupying a terminal,
// asking the window manager what is active, and running the event loop to its end.
struct WindowClosing : AppTest::LiveApp {
    // Ctrl+Shift+T: a second tab, over the main window, in front.
    TabWindow* openTabByKeys()
    {
        // Only fits a run with just the main window open: the new tab must make two sessions in
        // all, with one tab window on screen. Null means that no tab came or that this state was
        // not reached in time.
        TabWindow* tab = openByKeys(QStringLiteral("ctrl+shift+t"));
        const auto two = [this] { return app->tabs().all().size() == 2 && shownTabWindows().size() == 1; };
        return tab && TestLoop::waitUntil(two) ? tab : nullptr;
    }

    // Starts `command` in the session's shell and waits until it holds the terminal.
    static bool runInForeground(TermSession& session, const QByteArray& command, const QString& program)
    {
        // The shell must be running before the command is sent. The carriage return is what the
        // Enter key sends to a terminal.
        if (!processStarted(session))
            return false;
        session.view()->sendInput(command + "\r");
        // Waiting for the name in the foreground, not just for the input to be sent, matters to
        // the close tests: until the shell has started the program there is nothing running to ask
        // about.
        return TestLoop::waitUntil([&] { return session.view()->foregroundProgram() == program; });
    }

    // The window the window manager has made active.
    static WId activeByManager()
    {
        // Asks outside Qt, because QApplication::activeWindow() is only this process's view of the
        // focus. The call blocks without running the event loop, and output that is not a number,
        // or none at all, gives 0, which matches no real window.
        QProcess query;
        query.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        query.waitForFinished(10000);
        return WId(query.readAll().trimmed().toULongLong());
    }

    // Runs the event loop with `first` queued; the loop's exit code, or 7 when nothing ended it.
    static int runUntilTheProgramEnds(const std::function<void()>& first)
    {
        // Queued instead of called directly because a quit requested before exec() starts would
        // have no effect on it. The callback runs as the first work of the loop.
        QTimer::singleShot(0, first);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        // Thirty seconds leave room for a question to appear and be answered in a nested loop. The
        // guard is a local, so it dies with this call and cannot end a later loop.
        guard.start(30000);
        return QCoreApplication::exec();
    }
};

} // namespace

// Checks the wording alone, without a launched app or a window manager: the question depends on
// the count and noun, the detail on which programs run where.
TEST(CloseConfirmation, NamesTheProgramsAndWhereTheyRun)
{
    using N = CloseConfirmation::Noun;
    using R = CloseConfirmation::Running;
    const QString main = QStringLiteral("the main window");
    const QString hidden = QStringLiteral("the hidden main window");
    const QString a = QStringLiteral("the window “a”");
    const QString b = QStringLiteral("the window “b”");
    struct Case {
        int count;
        N noun;
        QList<R> running;
        const char* question;
        const char* detail;
    };
    // The rows cover how the detail is joined. One window to close gives "in it"; with more, the
    // place is named. The verb appears once, so vim and less become "vim is still running in …,
    // and less in …", three programs form a comma list with a final "and", and the same program in
    // two places is named once with both places.
    const Case cases[] = {
        {1, N::Window, {{"vim", main}}, "Close 1 window?", "vim is still running in it."},
        {1, N::Tab, {{"vim", a}}, "Close 1 tab?", "vim is still running in it."},
        // Closing more than one: only where it runs, not "in them".
        {3, N::Window, {{"vim", hidden}}, "Close 3 windows?", "vim is still running in the hidden main window."},
        {2,
         N::Window,
         {{"vim", main}, {"less", a}},
         "Close 2 windows?",
         "vim is still running in the main window, and less in the window “a”."},
        {3,
         N::Window,
         {{"vim", main}, {"top", a}, {"make", b}},
         "Close 3 windows?",
         "vim is still running in the main window, top in the window “a”, and make in the window “b”."},
        {3,
         N::Window,
         {{"vim", a}, {"vim", b}},
         "Close 3 windows?",
         "vim is still running in the window “a” and the window “b”."},
    };
    for (const Case& c : cases) {
        // The expected texts contain curly quotes as UTF-8 bytes, so they are decoded with
        // fromUtf8 before the comparison.
        EXPECT_EQ(CloseConfirmation::question(c.count, c.noun), QString::fromUtf8(c.question));
        EXPECT_EQ(CloseConfirmation::detail(c.count, c.running), QString::fromUtf8(c.detail));
    }
    // An empty list has to be accepted without opening a box. No BoxAnswer exists in this test, so
    // a box would keep its loop waiting for an answer.
    EXPECT_TRUE(CloseConfirmation::confirm(nullptr, 1, N::Window, {})) << "nothing runs: no question";
}

// Each case launches a fresh app, because the previous round ended in a quit. It opens the window
// in question, presses the quit chord there, and then checks three things: the loop ended with 0,
// no window is left visible, and the shells are gone.
TEST_F(WindowClosing, QuitClosesEveryWindowFromAnyWindow)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, QuitClosesEveryWindowFromAnyWindow)
    struct Case {
        const char* name;
        std::function<QWidget*(QuorTermApp&)> open; // the window the user presses the chord in
    };
    const Case cases[] = {
        {"a tab window, with two of them open",
         [](QuorTermApp&) -> QWidget* {
             TabWindow* last = nullptr;
             // Stops at the first window that fails to open and reports it as null. Otherwise the
             // chord is pressed in the second window, with the main window and the first one also
             // there to be closed.
             for (int i = 0; i < 2; ++i)
                 if (!(last = openByKeys(QStringLiteral("ctrl+shift+n"))))
                     return nullptr;
             return shownTabWindows().size() == 2 ? last : nullptr;
         }},
        {"the settings window",
         [](QuorTermApp& app) -> QWidget* {
             app.showSettings();
             return app.settingsWindow();
         }},
        {"the help window",
         [](QuorTermApp& app) -> QWidget* {
             // Help is reached through its menu action, found by the text in the shortcut table,
             // since its window exists only after the action has run.
             for (QAction* item : app.mainWindow()->findChildren<QAction*>())
                 if (item->text() == ShortcutTable::help)
                     item->trigger();
             return app.helpWindow();
         }},
        {"the theme editor",
         [](QuorTermApp& app) -> QWidget* {
             app.showThemeEditor();
             return app.themeEditor();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(launch(options()), nullptr);
        QWidget* window = c.open(*app);
        ASSERT_NE(window, nullptr);
        // The chord goes to whichever window has the focus, so the case means something only once
        // this window is active.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, TestLoop::windowWaitMs));
        QList<qint64> shells;
        // The pids are collected before quitting, because the sessions and their views are not
        // there to ask afterwards. A session without a view has no child process to follow and is
        // skipped.
        for (const std::shared_ptr<TermSession>& session : app->tabs().all())
            if (session->view())
                shells << session->view()->childPid();
        EXPECT_EQ(runUntilTheProgramEnds([] { XdoTool::key(QStringLiteral("ctrl+shift+q")); }), 0);
        // Popups and tooltips are left out: they are top-level widgets to Qt, but not windows the
        // user would have to close.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
                EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->objectName().toStdString();
            }
        }
        // The app object is destroyed before the shells are checked, so its teardown is part of
        // what must end them. Each shell gets its own wait since processes end on their own time.
        app.reset();
        for (qint64 pid : shells)
            EXPECT_TRUE(TestLoop::waitUntil([&] { return !processAlive(pid); })) << "shell " << pid << " stayed";
    }
}

// One app serves all four rounds, two windows times two chords, so closing either window must
// leave the app running and able to open it again.
TEST_F(WindowClosing, HelpAndTheThemeEditorCloseOnEscapeAndCtrlW)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, HelpAndTheThemeEditorCloseOnEscapeAndCtrlW)
    ASSERT_NE(launch(options()), nullptr);
    const struct {
        const char* name;
        std::function<QWidget*(QuorTermApp&)> open;
    } windows[] = {
        {"help",
         [](QuorTermApp& a) -> QWidget* {
             for (QAction* item : a.mainWindow()->findChildren<QAction*>())
                 if (item->text() == ShortcutTable::help)
                     item->trigger();
             return a.helpWindow();
         }},
        {"theme editor",
         [](QuorTermApp& a) -> QWidget* {
             a.showThemeEditor();
             return a.themeEditor();
         }},
    };
    for (const auto& window : windows) {
        for (const char* chord : {"Escape", "ctrl+w"}) {
            SCOPED_TRACE(std::string(window.name) + " " + chord);
            // A guarded pointer, because the window may be hidden or deleted when it closes. Both
            // count as closed in the wait below, and a plain pointer could not tell the second
            // case.
            const QPointer<QWidget> shown = window.open(*app);
            ASSERT_FALSE(shown.isNull());
            shown->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown, TestLoop::windowWaitMs));
            XdoTool::key(QString::fromLatin1(chord));
            EXPECT_TRUE(TestLoop::waitUntil([&] { return !shown || !shown->isVisible(); }));
            // A window that goes with its closing is gone before the next round opens a new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Goes through the question twice in one run: first refused, with window and program left as they
// were, then accepted, with the event loop ending and the program gone.
TEST_F(WindowClosing, ClosingTheOnlyWindowOverARunningProgramAsksFirst)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, ClosingTheOnlyWindowOverARunningProgramAsksFirst)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TermSession& session = *app->tabs().mainSession();
    ASSERT_TRUE(runInForeground(session, "sleep 600", QStringLiteral("sleep")));
    // The id of the foreground process group. For a single command started by an interactive shell
    // this is also the command's own pid, so processAlive can be used on it, and it stays usable
    // after the view is gone.
    const qint64 sleeper = session.view()->foregroundGroup();

    // Escape takes the default answer, Cancel: the window and the program stay.
    BoxAnswer box(QString::fromLatin1(CloseConfirmation::dialogName),
                  [](QMessageBox*) { XdoTool::key(QStringLiteral("Escape")); });
    XdoTool::key(QStringLiteral("alt+F4"));
    // The count alone would be too early, since it rises before Escape is sent. No active modal
    // widget means the close event has got its answer and returned.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return box.asked == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(box.text, QStringLiteral("Close 1 window?"));
    EXPECT_EQ(box.detail, QStringLiteral("sleep is still running in it."));
    EXPECT_EQ(box.defaultButton, QStringLiteral("Cancel"));
    TestLoop::flush();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(processAlive(sleeper));

    // Close is the deliberate choice: the program ends, and the run with it.
    box.rearm([](QMessageBox* asked) { XdoTool::click(buttonTitled(asked, QStringLiteral("Close"))); });
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    // Three loops are involved here: exec() delivers the key, the close event runs the box's loop
    // inside it, and BoxAnswer's timer clicks Close from there. Only then can exec() return 0.
    EXPECT_EQ(runUntilTheProgramEnds([] { XdoTool::key(QStringLiteral("alt+F4")); }), 0);
    EXPECT_EQ(box.asked, 2);
    app.reset();
    // The wait covers the time between the terminal closing and the program's end.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !processAlive(sleeper); }));
}

// Closing a tab and quitting share the same box but count differently: the tab is one tab, while
// quitting counts both windows, including the main window hidden behind the tab.
TEST_F(WindowClosing, TabCloseAndQuitAskOnceAboutRunningPrograms)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, TabCloseAndQuitAskOnceAboutRunningPrograms)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TabCenter& tabs = app->tabs();
    TabWindow* tab = openTabByKeys();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(runInForeground(*tab->session(), "sleep 600", QStringLiteral("sleep")));

    // Ctrl+Shift+W on the tab: asked, and Cancel keeps it.
    BoxAnswer box(QString::fromLatin1(CloseConfirmation::dialogName),
                  [](QMessageBox* asked) { XdoTool::click(buttonTitled(asked, QStringLiteral("Cancel"))); });
    XdoTool::key(QStringLiteral("ctrl+shift+w"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return box.asked == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(box.text, QStringLiteral("Close 1 tab?"));
    EXPECT_EQ(box.detail, QStringLiteral("sleep is still running in it."));
    TestLoop::flush();
    // Cancel must leave both sessions in place; a tab that was only hidden would pass this check,
    // so its visibility is checked as well.
    EXPECT_EQ(tabs.all().size(), 2);
    EXPECT_TRUE(tab->isVisible());

    // Quit asks once for all the windows it closes, then closes them without asking again.
    box.rearm([](QMessageBox* asked) { XdoTool::click(buttonTitled(asked, QStringLiteral("Close"))); });
    tab->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab, TestLoop::windowWaitMs));
    // Read before quitting, since the tab is gone by the time the text is compared. The question
    // names the window by this title.
    const QString title = tab->session()->displayTitle();
    EXPECT_EQ(runUntilTheProgramEnds([] { XdoTool::key(QStringLiteral("ctrl+shift+q")); }), 0);
    // One question for the tab and one for quitting make 2. Asking again for each window as it
    // closed would push the count higher.
    EXPECT_EQ(box.asked, 2);
    EXPECT_EQ(box.text, QStringLiteral("Close 2 windows?"));
    // Where: sleep runs in one of the two.
    EXPECT_EQ(box.detail, QStringLiteral("sleep is still running in the window “%1”.").arg(title));
}

// The counterpart to the running-program cases: a shell waiting at its prompt is not a program
// worth asking about.
TEST_F(WindowClosing, ATabAtItsPromptClosesWithoutAQuestion)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, ATabAtItsPromptClosesWithoutAQuestion)
    ASSERT_NE(launch(options()), nullptr);
    TabCenter& tabs = app->tabs();
    TabWindow* tab = openTabByKeys();
    ASSERT_NE(tab, nullptr);
    // The shell must really be running, or the test would show only that a tab with nothing in it
    // closes quietly.
    ASSERT_TRUE(processStarted(*tab->session()));
    // Should a box appear after all, it is rejected directly so that its loop ends. The tab then
    // stays, and the test fails at the wait below instead of hanging.
    BoxAnswer box(QString::fromLatin1(CloseConfirmation::dialogName), [](QMessageBox* asked) { asked->reject(); });
    XdoTool::key(QStringLiteral("ctrl+shift+w"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return tabs.all().size() == 1; }));
    EXPECT_EQ(box.asked, 0);
}

// Plays the second start inside the same process: a SingleInstance object with the same name finds
// the name taken, and the running app must respond by restoring its window.
TEST_F(WindowClosing, ASecondStartRestoresAMinimisedMainWindow)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, ASecondStartRestoresAMinimisedMainWindow)
    QuorTermApp::Options o = options();
    o.singleInstance = true;
    // A fresh name for each run keeps the test from reaching a copy the user has open or another
    // test running at the same time.
    o.instanceName = QStringLiteral("quorterm-test-") + QUuid::createUuid().toString(QUuid::Id128);
    MainWindow* main = launch(o);
    ASSERT_NE(main, nullptr);
    QAbstractButton* minimise = main->findChild<QAbstractButton*>(QStringLiteral("minimise"));
    ASSERT_NE(minimise, nullptr);
    XdoTool::click(minimise);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->isMinimized(); }));

    SingleInstance later(o.instanceName);
    // False means another holder already has the name, which is the outcome a second start
    // expects. Called without a request, it stands for a start with no command.
    EXPECT_FALSE(later.claim());
    // Both conditions are needed: a window can be restored and still lie behind another one
    // without the keyboard.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !main->isMinimized() && QApplication::activeWindow() == main; }))
        << "minimised " << main->isMinimized();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }));
}

// Triggers the action directly, with no menu on screen, so only the exchange of windows can affect
// the focus.
TEST_F(WindowClosing, AMovedTabComesUpInFrontWithTheKeyboard)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, AMovedTabComesUpInFrontWithTheKeyboard)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TabWindow* moved = openTabByKeys();
    ASSERT_NE(moved, nullptr);

    QAction* move = nullptr;
    for (QAction* item : moved->findChildren<QAction*>())
        if (item->text() == QStringLiteral("Move Tab to New Window"))
            move = item;
    ASSERT_NE(move, nullptr);
    move->trigger();
    // The main window was hidden while the tab lay over it, so both being visible shows that the
    // move took place.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->isVisible() && moved->isVisible(); }));
    // What the window manager says is in front, and where the keys go.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return activeByManager() == moved->winId(); }, 10000))
        << "the manager's active window is " << activeByManager() << ", the moved tab is " << moved->winId()
        << ", the old one " << main->winId();
    TestLoop::spin(500); // nothing takes it back a moment later
    EXPECT_EQ(activeByManager(), moved->winId());
    // An active window is not enough for typing; the terminal inside it must hold the focus too.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return moved->session()->view()->hasFocus(); }));
}

// The user's route: the Window menu opened and its item clicked with the pointer, then typing. The
// menu's popup goes first and hands the keyboard back before the windows change places.
TEST_F(WindowClosing, AMoveClickedInTheMenuLeavesTheMovedTabInFrontTakingTheTyping)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, AMoveClickedInTheMenuLeavesTheMovedTabInFrontTakingTheTyping)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TabWindow* moved = openTabByKeys();
    ASSERT_NE(moved, nullptr);
    TermSession& session = *moved->session();
    ASSERT_TRUE(processStarted(session));
    // Makes sure the main window is hidden first. Without this, finding it visible after the click
    // would not prove that the move happened.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isVisible(); }));

    auto* bar = moved->findChild<TitleBar*>();
    ASSERT_NE(bar, nullptr);
    QMenuBar* menus = bar->menuBar();
    ASSERT_NE(menus, nullptr);
    QAction* windowMenu = nullptr;
    // Menu titles may carry an "&" that marks the mnemonic letter. text() returns a copy, so
    // removing it here leaves the real title untouched.
    for (QAction* item : menus->actions())
        if (item->text().remove(u'&') == QStringLiteral("Window"))
            windowMenu = item;
    ASSERT_NE(windowMenu, nullptr);
    QMenu* menu = windowMenu->menu();
    ASSERT_NE(menu, nullptr);
    QAction* move = nullptr;
    for (QAction* item : menu->actions())
        if (item->text() == QStringLiteral("Move Tab to New Window"))
            move = item;
    ASSERT_NE(move, nullptr);
    // Menu bar entries are not widgets of their own, so the click is aimed at the middle of the
    // entry's rectangle, in the bar's coordinates.
    XdoTool::click(menus, menus->actionGeometry(windowMenu).center());
    // The popup must be on screen before its item can be clicked; a click sent sooner would land
    // on whatever lies beneath.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return menu->isVisible(); }));
    XdoTool::click(menu, menu->actionGeometry(move).center());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return main->isVisible() && moved->isVisible() && !menu->isVisible(); }));

    EXPECT_TRUE(TestLoop::waitUntil([&] { return activeByManager() == moved->winId(); }, 10000))
        << "the manager's active window is " << activeByManager() << ", the moved tab is " << moved->winId()
        << ", the old one " << main->winId();
    TestLoop::spin(500); // nothing takes it back a moment later
    EXPECT_EQ(activeByManager(), moved->winId());

    // What the user types next reaches the moved tab's shell.
    XdoTool::type(QStringLiteral("echo moved-$((6*7))"));
    XdoTool::key(QStringLiteral("Return"));
    // The shell turns $((6*7)) into 42, so "moved-42" can come only from the command's output. The
    // echo of the typed line reads "moved-$((6*7))" and does not match.
    EXPECT_TRUE(
        TestLoop::waitUntil([&] { return session.view()->bufferText().contains(QStringLiteral("moved-42")); }, 10000))
        << session.view()->bufferText().toStdString();
    // Looks for the bare prefix, which would also catch typed characters that reached the main
    // window without being run.
    EXPECT_FALSE(main->terminal()->bufferText().contains(QStringLiteral("moved-")));
}

// Sets a prompt layout, refuses the restart offered when another is chosen, and compares the
// shell's own PROMPT before and after, byte for byte.
TEST_F(WindowClosing, NotNowLeavesThePromptAsItWas)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, NotNowLeavesThePromptAsItWas)
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "needs zsh";
    // Set before launch so that the app started next sees it, and put back when the test leaves
    // this scope.
    ShellTest::ScopedEnv zsh{"SHELL", "/usr/bin/zsh"};
    QTemporaryDir out;
    ASSERT_NE(launch(options()), nullptr);
    TermSession& session = *app->tabs().mainSession();
    // Has the shell write its unexpanded prompt string to a file, which avoids reading it off the
    // screen where it is already drawn. The old file is removed first so that a failed command
    // cannot pass off an earlier result; failure gives an empty array.
    const auto prompt = [&](const char* name) {
        const QString path = out.filePath(QString::fromLatin1(name));
        QFile::remove(path);
        if (!AppTest::type(session, "print -r -- \"$PROMPT\" >" + QFile::encodeName(path)))
            return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A layout of its own rather than the theme's, drawn by now, and a background job a restart would end.
    const QByteArray themes = prompt("theme");
    ASSERT_TRUE(AppTest::type(session, "quor prompt synth"));
    QByteArray before;
    // The new layout need not be in PROMPT by the very next command, so the value is printed again
    // on each try until it differs from the theme's.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return (before = prompt("before")) != themes; }));
    ASSERT_TRUE(AppTest::type(session, "sleep 600 &"));

    BoxAnswer box(QStringLiteral("restartForPrompt"),
                  [](QMessageBox* asked) { XdoTool::click(buttonTitled(asked, QStringLiteral("Not Now"))); });
    // The number of commands recorded so far. Growth beyond it shows that the typed command has
    // finished, which the closing of the box alone does not.
    const qsizetype ran = session.ctx().tracker().records().size();
    XdoTool::type(QStringLiteral("quor prompt keep"));
    XdoTool::key(QStringLiteral("Return"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return box.asked == 1 && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return session.ctx().tracker().records().size() > ran; }));
    // One more harmless command gives the shell another prompt to draw, so a change that arrives
    // late would be in place before PROMPT is read again.
    ASSERT_TRUE(AppTest::type(session, "true"));
    EXPECT_EQ(prompt("after"), before);
    // Ends the background sleep, the shell's first job, so that it does not hold up or outlive the
    // test.
    session.view()->sendInput("kill %1\r");
}

// With a command in place of a shell, the program is the terminal's own child process. The test
// checks that this is not taken for an idle shell, both in the main window and in one opened by a
// later start.
TEST_F(WindowClosing, ACommandStartedForTheWindowIsAskedAboutLikeAnyProgram)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, ACommandStartedForTheWindowIsAskedAboutLikeAnyProgram)
    const QStringList less = {QStringLiteral("/usr/bin/less"), QStringLiteral("/etc/services")};
    if (!QFile::exists(less.first()) || !QFile::exists(less.last()))
        GTEST_SKIP() << "needs less and /etc/services";
    struct Case {
        const char* route;
        bool firstStart; // -e on the first start: the main window; else a later start's window
    };
    for (const Case& c : {Case{"first start", true}, Case{"later start", false}}) {
        SCOPED_TRACE(c.route);
        QuorTermApp::Options o = options();
        o.singleInstance = true;
        o.instanceName = QStringLiteral("quorterm-test-") + QUuid::createUuid().toString(QUuid::Id128);
        if (c.firstStart)
            o.launch.command = less;
        ASSERT_NE(launch(o), nullptr);
        std::shared_ptr<TermSession> session = app->tabs().mainSession();
        if (!c.firstStart) {
            // The later start hands its command to the running app and is refused the name. Its
            // object lives only in this block, while the session it caused is picked up as the
            // last in the list.
            SingleInstance later(o.instanceName);
            ASSERT_FALSE(later.claim(CommandLine::encodeRequest({.command = less})));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2; }));
            session = app->tabs().all().last();
        }
        // less holds the terminal as the window's only process.
        ASSERT_TRUE(TestLoop::waitUntil([&] {
            // Equality shows that the child itself leads the foreground, with no shell in between.
            // The view may not exist yet, and the test for a positive pid keeps two values from
            // before the start from matching.
            const TerminalView* view = session->view();
            return view && view->childPid() > 0 && view->foregroundGroup() == view->childPid();
        }));
        const qint64 pid = session->view()->childPid();
        // Looked up from the session so that the same steps work for the main window and for a
        // later start's window.
        QWidget* window = app->tabs().window(*session);
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, TestLoop::windowWaitMs));

        // Created anew in each round, so asked starts from 0 for both routes.
        BoxAnswer box(QString::fromLatin1(CloseConfirmation::dialogName),
                      [](QMessageBox*) { XdoTool::key(QStringLiteral("Escape")); });
        XdoTool::key(QStringLiteral("alt+F4"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return box.asked == 1 && !QApplication::activeModalWidget(); }))
            << "closed without a question";
        EXPECT_EQ(box.detail, QStringLiteral("less is still running in it."));
        TestLoop::flush();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(processAlive(pid));
        app.reset();
    }
}

// Closing means two things here. While another window is on screen the main window only hides,
// without a question; closing the last visible window ends the run, so the question must then
// cover the hidden one as well.
TEST_F(WindowClosing, ClosingTheLastWindowAsksAboutHiddenOnesWhileItIsOnScreen)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, ClosingTheLastWindowAsksAboutHiddenOnesWhileItIsOnScreen)
    if (!QFile::exists(QStringLiteral("/usr/bin/less")) || !QFile::exists(QStringLiteral("/etc/services")))
        GTEST_SKIP() << "needs less and /etc/services";
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TermSession& session = *app->tabs().mainSession();
    XdoTool::type(QStringLiteral("less /etc/services"));
    XdoTool::key(QStringLiteral("Return"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return session.view()->foregroundProgram() == QStringLiteral("less"); }));
    const qint64 less = session.view()->foregroundGroup();

    // A second window, then the main one closed by the window manager: it only hides, and nobody asks.
    const QPointer<TabWindow> tab = openByKeys(QStringLiteral("ctrl+shift+n"));
    ASSERT_FALSE(tab.isNull());
    ASSERT_EQ(shownTabWindows().size(), 1);
    BoxAnswer box(QString::fromLatin1(CloseConfirmation::dialogName),
                  [](QMessageBox*) { XdoTool::key(QStringLiteral("Escape")); });
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
    XdoTool::key(QStringLiteral("alt+F4"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isVisible(); }));
    // Hiding ends nothing, so less keeps running and there is no reason to ask.
    EXPECT_EQ(box.asked, 0);

    // Closing the last window on screen ends the run: asked over it, about less too; Escape and Cancel
    // both leave it on screen, and less running.
    struct Answer {
        const char* name;
        std::function<void(QMessageBox*)> act;
    };
    const Answer answers[] = {
        {"Escape", [](QMessageBox*) { XdoTool::key(QStringLiteral("Escape")); }},
        {"Cancel", [](QMessageBox* asked) { XdoTool::click(buttonTitled(asked, QStringLiteral("Cancel"))); }},
    };
    // The total expected so far. It is 0 before the loop and 2 after both refusals, which makes 3
    // once Close has been chosen.
    int asked = 0;
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        bool shownWhileAsked = false;
        // Notes whether the tab is visible at the moment the question is up; looking afterwards
        // could not tell a window that stayed from one hidden and shown again. The lambda refers
        // to this round's variables, so it has to be replaced before another box can appear, which
        // the next rearm does.
        box.rearm([&](QMessageBox* question) {
            shownWhileAsked = tab && tab->isVisible();
            answer.act(question);
        });
        tab->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tab, TestLoop::windowWaitMs));
        XdoTool::key(QStringLiteral("ctrl+shift+w"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return box.asked == asked + 1 && !QApplication::activeModalWidget(); }));
        ++asked;
        EXPECT_TRUE(shownWhileAsked);
        EXPECT_EQ(box.text, QStringLiteral("Close 2 windows?"));
        EXPECT_EQ(box.detail, QStringLiteral("less is still running in the hidden main window."));
        TestLoop::flush();
        // Stops the test here, because the next round has to activate this very window.
        ASSERT_TRUE(tab && tab->isVisible()) << "no window left";
        EXPECT_EQ(app->tabs().all().size(), 2);
        EXPECT_TRUE(processAlive(less));
    }

    // Close: every window goes, and less with them.
    box.rearm([](QMessageBox* question) { XdoTool::click(buttonTitled(question, QStringLiteral("Close"))); });
    tab->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab, TestLoop::windowWaitMs));
    // The same chord that was refused twice now ends the event loop, as no window is left on
    // screen to carry the run on.
    EXPECT_EQ(runUntilTheProgramEnds([] { XdoTool::key(QStringLiteral("ctrl+shift+w")); }), 0);
    EXPECT_EQ(box.asked, asked + 1);
    app.reset();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !processAlive(less); }));
}

// The user closed the main window over a running vim, and a later start's command window is the only
// one left on screen. When the command ends its window goes, as a command's window does anywhere; nobody is
// asked about windows they did not close, and the main window comes back in front with vim taking the keys.
TEST_F(WindowClosing, AnEndedCommandWindowBringsBackTheBusyHiddenMainWindow)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, AnEndedCommandWindowBringsBackTheBusyHiddenMainWindow)
    if (QStandardPaths::findExecutable(QStringLiteral("vim")).isEmpty())
        GTEST_SKIP() << "needs vim";
    QuorTermApp::Options o = options();
    o.singleInstance = true;
    o.instanceName = QStringLiteral("quorterm-test-") + QUuid::createUuid().toString(QUuid::Id128);
    MainWindow* main = launch(o);
    ASSERT_NE(main, nullptr);
    TermSession& session = *app->tabs().mainSession();
    XdoTool::type(QStringLiteral("vim"));
    XdoTool::key(QStringLiteral("Return"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return session.view()->foregroundProgram() == QStringLiteral("vim"); }));
    // The leading "i" puts vim into insert mode, so the text becomes "kept text". Escape returns
    // to normal mode, where the later keys will be read as commands.
    XdoTool::type(QStringLiteral("ikept text"));
    XdoTool::key(QStringLiteral("Escape"));
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return session.view()->bufferText().contains(QStringLiteral("kept text")); }));

    // `quorterm -e sh -c 'echo done; …'` started again: the running copy opens a window for it. The
    // command ends when the test says so, rather than after a time.
    QTemporaryDir dir;
    // The file does not exist yet. Its appearance is the signal for the command to end, which lets
    // the test hide the main window first.
    const QString go = dir.filePath(QStringLiteral("go"));
    // After -c and the script, the shell takes the next argument as $0 and the one after it as $1.
    // So "sh" is only a name, and the path reaches the script as "$1" without being pasted into
    // its text.
    const QStringList command = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                 QStringLiteral("echo done; while [ ! -e \"$1\" ]; do sleep 0.1; done"),
                                 QStringLiteral("sh"), go};
    SingleInstance later(o.instanceName);
    ASSERT_FALSE(later.claim(CommandLine::encodeRequest({.command = command})));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2; }));
    const std::shared_ptr<TermSession> ran = app->tabs().all().last();
    // The output shows that the command is running in its window and has reached its waiting loop
    // or is about to.
    ASSERT_TRUE(
        TestLoop::waitUntil([&] { return ran->view() && ran->view()->bufferText().contains(QStringLiteral("done")); }));
    const QPointer<QWidget> commandWindow = app->tabs().window(*ran);
    ASSERT_FALSE(commandWindow.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowActive(commandWindow, TestLoop::windowWaitMs));

    // The main window closed by the window manager, picked by its own id wherever the manager placed the
    // command's window: it only hides, and nobody asks.
    BoxAnswer box(QString::fromLatin1(CloseConfirmation::dialogName),
                  [](QMessageBox*) { XdoTool::key(QStringLiteral("Escape")); });
    XdoTool::run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main->winId())});
    // Alt+F4 acts on the active window. The manager and Qt must agree that it is the main one, or
    // the key could close the command's window and leave the wrong one on screen.
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        return activeByManager() == main->winId() && QApplication::activeWindow() == main;
    })) << "the manager's active window is "
        << activeByManager() << ", the main one " << main->winId();
    XdoTool::key(QStringLiteral("alt+F4"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isVisible(); }));
    EXPECT_TRUE(commandWindow && commandWindow->isVisible());
    EXPECT_EQ(box.asked, 0);

    // Opening for writing creates the file, even though it stays empty. The script notices within
    // about a tenth of a second and exits.
    QFile ending(go);
    ASSERT_TRUE(ending.open(QIODevice::WriteOnly));
    ending.close();
    // One session left means the command's is gone and vim's was kept. The main window must come
    // back by itself, as nothing here asks for it.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 1 && main->isVisible(); }))
        << "asked " << box.asked << " time(s): " << box.text.toStdString() << " " << box.detail.toStdString();
    EXPECT_EQ(box.asked, 0) << box.text.toStdString() << " " << box.detail.toStdString();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !commandWindow || !commandWindow->isVisible(); }))
        << "the ended command's window stayed";
    EXPECT_TRUE(TestLoop::waitUntil([&] {
        return activeByManager() == main->winId() && QApplication::activeWindow() == main;
    })) << "the manager's active window is "
        << activeByManager() << ", the main one " << main->winId();
    EXPECT_EQ(session.view()->foregroundProgram(), QStringLiteral("vim"));
    // In vim's normal mode "A" starts appending at the end of the line, so "kept text" becomes
    // "kept text and back". Finding that shows both that vim survived and that the restored window
    // takes the keys.
    XdoTool::type(QStringLiteral("A and back"));
    XdoTool::key(QStringLiteral("Escape"));
    EXPECT_TRUE(TestLoop::waitUntil([&] {
        return session.view()->bufferText().contains(QStringLiteral("kept text and back"));
    })) << "the keys went elsewhere";
    app.reset();
}

// A command given to the first start must not stick to later ones. If it has ended, the plain
// start revives the main session with a login shell; if it still runs, it is left alone and the
// shell gets a window of its own.
TEST_F(WindowClosing, APlainLaterStartGivesALoginShellAfterAFirstStartWithACommand)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowClosing, APlainLaterStartGivesALoginShellAfterAFirstStartWithACommand)
    // The login shell's name as its own process sees it: a leading "-" marks a login shell.
    const auto argv0 = [](qint64 pid) {
        // The kernel separates the arguments in this file with NUL bytes, so the first piece is
        // argv[0]. A process that cannot be read gives an empty string, which fails the
        // comparison.
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().split('\0').value(0)) : QString();
    };
    struct Case {
        const char* name;
        bool commandEnds; // the command has ended by the later start, else it still runs
    };
    for (const Case& c : {Case{"the command has ended", true}, Case{"the command still runs", false}}) {
        SCOPED_TRACE(c.name);
        QuorTermApp::Options o = options();
        o.singleInstance = true;
        o.instanceName = QStringLiteral("quorterm-test-") + QUuid::createUuid().toString(QUuid::Id128);
        // Prints a letter and then blocks on reading a line, so the test decides by pressing
        // Return whether the command has ended.
        o.launch.command = {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo x; read line")};
        MainWindow* main = launch(o);
        ASSERT_NE(main, nullptr);
        const std::shared_ptr<TermSession> session = app->tabs().mainSession();
        // A second window, in front and active before the main one is picked again.
        ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+n")), nullptr);
        ASSERT_EQ(shownTabWindows().size(), 1);
        if (c.commandEnds) {
            // Return in the main window ends the command; its window goes with it.
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
            // The keyboard reaches the terminal once the window's keeper has placed it after activation.
            ASSERT_TRUE(TestLoop::waitUntil([&] { return session->view()->hasFocus(); }));
            XdoTool::key(QStringLiteral("Return"));
            // The second window is still on screen, so losing this one does not end the run and
            // the later start finds the app there.
            ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isVisible(); }));
        }

        SingleInstance later(o.instanceName);
        EXPECT_FALSE(later.claim());
        // With the command ended, the main session itself is expected to come back. Only the other
        // case looks for a new session.
        std::shared_ptr<TermSession> shell = session;
        if (!c.commandEnds) {
            // Three are expected: the main one with its command, the second window opened by keys,
            // and the one for the plain start.
            ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 3; }))
                << "no window for the plain start";
            shell = app->tabs().all().last();
        }
        QWidget* window = app->tabs().window(*shell);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return window->isVisible() && QApplication::activeWindow() == window; }));
        // No command may be left on the session, the reused one included, or the window would run
        // the old command in place of a shell.
        EXPECT_TRUE(shell->command().isEmpty());
        ASSERT_TRUE(processStarted(*shell)) << "no shell runs in the window that came";
        // The leading "-" is the login convention; a plain "sh" or "/bin/sh" here would mean an
        // ordinary shell.
        EXPECT_EQ(argv0(shell->view()->childPid()), QStringLiteral("-sh"));
        if (!c.commandEnds) {
            EXPECT_GT(session->ctx().shellPID(), 0) << "the command was left alone";
        }
        // Ends this round's app before the next launch, so the two cases share no sessions or
        // windows.
        app.reset();
    }
}
