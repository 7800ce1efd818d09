/*
 * Plays the jack-in intro in real terminal views and checks what reaches the screen and the shell.
 * Beginning the intro holds back the child's output and schedules a safety timer and the first
 * step; each step then schedules the next, and ending the intro prints the banner and releases the
 * held output. In most tests a ManualScheduler collects that work and runs it on request, while
 * the last test uses real timers. A small shell probe shows whether input leaked through, and the
 * order of text in the buffer shows whether output was released too early.
 */
#include "ui/intro/JackInController.h"

#include "TestApp.h"
#include "core/term/JackInIntro.h"
#include "platform/Defaults.h"
#include "ui/term/TerminalView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// What QTest::keyClick does first for a key press: the shortcut map may take the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

// Work scheduled by the controller, run by the test in its own time.
class ManualScheduler {
public:
    struct Item {
        double seconds;
        // Expires when the controller lets go of its token, which is how work is cancelled.
        // Nothing is removed from the list.
        std::weak_ptr<void> alive;
        std::function<void()> work;
    };

    // The item keeps only a weak reference, so the token handed back is what keeps the work alive.
    // The returned function captures this object, which therefore has to outlive the controller
    // using it.
    JackInController::Scheduler scheduler()
    {
        return [this](double seconds, std::function<void()> work) -> JackInController::Token {
            auto token = std::make_shared<int>(0);
            m_items.push_back({seconds, token, std::move(work)});
            return token;
        };
    }

    // Live items, oldest first.
    std::vector<Item*> pending()
    {
        // The pointers lead into the vector itself, so they are good only until something new is
        // scheduled. Callers fetch the list again after each step.
        std::vector<Item*> out;
        for (Item& item : m_items)
            if (!item.alive.expired())
                out.push_back(&item);
        return out;
    }

    // Runs the live item scheduled last that is not the safety timer; false when there is none.
    bool runStep()
    {
        // Searches from the newest item because each step schedules its successor. The safety
        // timer is known only by its delay, so a step with exactly that delay would be passed
        // over.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (it->alive.expired() || it->seconds == JackInIntro::maxHoldSeconds)
                continue;
            // Copied out because the work may schedule another item, and a growing vector would
            // move the function while it runs.
            auto work = it->work;
            // Retires the item before its work runs, so it cannot run twice. Afterwards the
            // iterator may no longer be valid.
            it->alive.reset();
            work();
            return true;
        }
        return false;
    }

    // Unlike runStep, this leaves the item's token alone. The item stops being pending only if the
    // controller drops the token, so an empty pending list afterwards shows that the intro cleaned
    // up. Returns false when no safety timer is live.
    bool runSafety()
    {
        for (Item& item : m_items) {
            if (!item.alive.expired() && item.seconds == JackInIntro::maxHoldSeconds) {
                auto work = item.work;
                work();
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Item> m_items;
};

// A settings file with the intro switched on and a handle to greet.
struct IntroWorld {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    // Declared ahead of the controller, so the scheduler still exists while the controller is
    // being destroyed.
    ManualScheduler clock;
    std::unique_ptr<JackInController> controller;

    // Passing nullopt leaves the setting unwritten, which differs from storing false. With manual
    // off the controller receives an empty scheduler and runs on real timers.
    explicit IntroWorld(std::optional<QVariant> enabled = QVariant(true), bool manual = true)
    {
        if (enabled)
            defaults.set(JackInIntro::enabledKey, *enabled);
        // The spaces are deliberate: the intro has to greet plain "neo", and must prefer it to the
        // other name offered below.
        defaults.set(JackInIntro::handleKey, QStringLiteral("  neo  "));
        controller =
            std::make_unique<JackInController>(defaults, manual ? clock.scheduler() : JackInController::Scheduler{},
                                               [] { return QStringLiteral("tanderson"); });
    }
};

// Prints READY, then reports the first byte it receives as GOT[x]: the test sees whether a key
// pressed during the intro reached the shell.
const QString kProbe = QStringLiteral("stty raw -echo; printf 'READY\\r\\n'; c=$(dd bs=1 count=1 2>/dev/null); "
                                      "printf 'GOT[%s]\\r\\n' \"$c\"; sleep 30");

// The probe's raw mode without echo matters: ctrl+c arrives as an ordinary byte, and a typed
// character appears only if the probe prints it. It reads a single byte, so the first one to
// arrive settles the result, and the sleep keeps the child from exiting during the test.
bool startProbe(TerminalView& view)
{
    return view.startChild("/bin/sh", {"-c", kProbe}, TestApp::childEnvironment(), "sh", "/");
}

// The child has written READY, which the view keeps while the intro holds its output.
void waitForHeldOutput()
{
    // The condition is never true, so this simply runs the event loop for the full time. Held
    // output leaves nothing on the screen to wait for.
    TestApp::waitUntil([] { return false; }, 300);
}

void press(QWidget& target, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    if (qt_sendShortcutOverrideEvent(&target, 0, key, mods, text))
        return; // a shortcut took it
    // sendEvent returns after the key has been handled, so callers can check the outcome at once.
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&target, &event);
}

QString lines(const TerminalView& view)
{
    return view.bufferText();
}

} // namespace

TEST(JackInController, EnabledOnlyByABooleanTrue)
{
    struct Case {
        std::optional<QVariant> stored;
        bool enabled;
    };
    // The text "true" and the number 1 would both convert to true in a QVariant, so the controller
    // has to look at the stored type and not just convert the value.
    const Case cases[] = {
        {std::nullopt, false},    {QVariant(true), true},
        {QVariant(false), false}, {QVariant(QStringLiteral("true")), false},
        {QVariant(1), false},
    };
    for (const Case& c : cases) {
        IntroWorld w(c.stored);
        EXPECT_EQ(w.controller->enabled(), c.enabled) << (c.stored ? c.stored->toString().toStdString() : "none");
    }
}

TEST(JackInController, PlaysStepByStepWithTheShellHeldBack)
{
    IntroWorld w;
    TerminalView view;
    view.resize(view.sizeForCells(80, 30));
    // Begins before the child starts, so that its very first output is already held.
    w.controller->beginIfFirstShell(view);
    ASSERT_TRUE(w.controller->playing());
    EXPECT_TRUE(view.outputHeld());
    ASSERT_TRUE(startProbe(view));
    waitForHeldOutput();
    // The safety timer and the first step wait.
    ASSERT_EQ(w.clock.pending().size(), 2u);
    EXPECT_EQ(w.clock.pending()[0]->seconds, JackInIntro::maxHoldSeconds);
    EXPECT_EQ(w.clock.pending()[1]->seconds, 0);

    const QList<JackInIntro::Step> script = JackInIntro::script(QStringLiteral("neo"));
    // After step i the list again holds two items: the safety timer at index 0 and step i + 1 at
    // index 1, waiting for that step's own delay. With 29 steps, the run at i = 28 schedules
    // nothing and ends the intro, so the checks inside the loop leave it out.
    for (qsizetype i = 0; i < script.size(); ++i) {
        ASSERT_TRUE(w.clock.runStep()) << i;
        if (i + 1 < script.size()) {
            ASSERT_EQ(w.clock.pending().size(), 2u) << i;
            EXPECT_EQ(w.clock.pending()[1]->seconds, script[i + 1].delay) << i;
        }
        if (i + 1 < script.size()) {
            EXPECT_TRUE(w.controller->playing()) << i;
            // The probe printed READY before the first step, so its absence shows that the view is
            // still holding it back.
            EXPECT_FALSE(lines(view).contains(QStringLiteral("READY"))) << i;
        }
        if (i == 0) {
            EXPECT_TRUE(lines(view).startsWith(QStringLiteral(">> JACK-IN SEQUENCE // DECK:neo -> NODE:QUOR-CORE\n")));
        }
        if (i == 1) { // the hop's pending line, not yet finished
            EXPECT_TRUE(lines(view).contains(QStringLiteral("\n  [..] routing via edge.quorterm   (192.0.2.17)\n")))
                << lines(view).toStdString();
        }
        if (i == 2) { // overwritten in place
            EXPECT_TRUE(
                lines(view).contains(QStringLiteral("\n  [OK] routing via edge.quorterm   (192.0.2.17)  12ms\n")))
                << lines(view).toStdString();
        }
    }
    // Showing the last step ends the intro: the held output follows the banner.
    EXPECT_FALSE(w.controller->playing());
    EXPECT_TRUE(w.clock.pending().empty());
    EXPECT_FALSE(view.outputHeld());
    // Output has been released by now, but the view may need the event loop to show it.
    ASSERT_TRUE(TestApp::waitUntil([&] { return lines(view).contains(QStringLiteral("READY")); }));
    const QString text = lines(view);
    const qsizetype granted =
        text.indexOf(QStringLiteral("  \u2588\u2588 ACCESS GRANTED \u2588\u2588  welcome back, neo\n"));
    // Has to stop here when the banner is missing: indexOf gives -1, and READY at any position
    // would then count as coming after it.
    ASSERT_GE(granted, 0) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("READY")), granted);
    EXPECT_TRUE(
        text.contains(QStringLiteral("  ICE handshake  ") + QString(16, QChar(0x25AE)) + QStringLiteral(" 100%\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  session key ........ 0x5D9E-B4Q7-RX2K\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("[..]"))); // every pending hop line was overwritten

    // The hooks are gone with the intro: typing now goes to the shell.
    view.sendInput("x");
    EXPECT_TRUE(TestApp::waitUntil([&] { return lines(view).contains(QStringLiteral("GOT[x]")); }));
}

TEST(JackInController, KeysDuringTheIntro)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool reachesShortcut; // the window's Ctrl+Shift+T action runs
    };
    // Each chord carries the control character a keyboard would send: C is letter 3 and gives
    // \x03, V is letter 22 and gives \x16, T is letter 20 and gives \x14.
    const Case cases[] = {
        {"a plain letter is not typed", Qt::Key_X, Qt::NoModifier, "x", false},
        {"ctrl+c is not sent", Qt::Key_C, Qt::ControlModifier, "\x03", false},
        {"the paste chord does not paste", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "\x16", false},
        {"the new-tab chord still works", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, "\x14", true},
    };
    // With text on the clipboard a paste that slipped through would be noticed: the probe would
    // report GOT[p] and never GOT[Z].
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    for (const Case& c : cases) {
        IntroWorld w;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new TerminalView(&window);
        layout->addWidget(view);
        window.resize(view->sizeForCells(80, 30) + QSize(20, 20));
        int newTabs = 0;
        auto* newTab = new QAction(&window);
        newTab->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
        newTab->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(newTab, &QAction::triggered, [&] { ++newTabs; });
        window.addAction(newTab);
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        // A window shortcut fires only in the active window, so pressing the chord earlier would
        // make the new-tab case fail for the wrong reason.
        ASSERT_TRUE(TestApp::waitUntil([&] { return window.isActiveWindow() && view->hasFocus(); })) << c.name;

        w.controller->beginIfFirstShell(view);
        ASSERT_TRUE(startProbe(*view)) << c.name;
        waitForHeldOutput();
        // The four steps are the title, the first hop pending, the first hop done, and the second
        // hop pending.
        for (int i = 0; i < 4; ++i) // up to the second hop's pending line
            ASSERT_TRUE(w.clock.runStep()) << c.name;

        press(*view, c.key, c.mods, c.text);
        // All four keys end the intro, including the one that a shortcut takes.
        EXPECT_FALSE(w.controller->playing()) << c.name;
        EXPECT_EQ(newTabs, c.reachesShortcut ? 1 : 0) << c.name;
        EXPECT_TRUE(w.clock.pending().empty()) << c.name;
        ASSERT_TRUE(TestApp::waitUntil([&] { return lines(*view).contains(QStringLiteral("READY")); })) << c.name;
        const QString text = lines(*view);
        // Cut short at the second hop: its pending line is wiped, the banner follows.
        EXPECT_TRUE(text.contains(QStringLiteral("[OK] routing via edge.quorterm"))) << c.name;
        // The second hop was pending when the key came, so its name must be gone and not merely
        // marked as done.
        EXPECT_FALSE(text.contains(QStringLiteral("relay.quorterm"))) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("[..]"))) << c.name;
        EXPECT_LT(text.indexOf(QStringLiteral("ACCESS GRANTED")), text.indexOf(QStringLiteral("READY"))) << c.name;

        // Nothing of the key reached the shell: the first byte it gets is the one sent now.
        view->sendInput("Z");
        EXPECT_TRUE(TestApp::waitUntil([&] { return lines(*view).contains(QStringLiteral("GOT[Z]")); }))
            << c.name << ": " << lines(*view).toStdString();
    }
}

TEST(JackInController, KeysInOtherWindowsAreLeftAlone)
{
    IntroWorld w;
    TerminalView view;
    view.resize(view.sizeForCells(80, 30));
    view.show();
    QWidget elsewhere;
    elsewhere.show();
    w.controller->beginIfFirstShell(view);
    // One step has run, so the intro is under way and a key could cut it short.
    ASSERT_TRUE(w.clock.runStep());

    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    // Goes to another window of the same application, where typing must not end the intro.
    QApplication::sendEvent(&elsewhere, &key);
    EXPECT_TRUE(w.controller->playing());

    // Modifiers on their own are not key presses yet.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&view, &shift);
    EXPECT_TRUE(w.controller->playing());

    w.controller->skip();
    EXPECT_FALSE(w.controller->playing());
}

TEST(JackInController, OtherWaysTheIntroEnds)
{
    struct Case {
        const char* name;
        std::function<void(IntroWorld&, TerminalView&)> act;
        // Rows that leave this out keep the view's usual limit. The burst row sets 3, and the
        // probe's READY with its line end is 7 characters, so the first output already exceeds it.
        qsizetype outputCap = TerminalView::kDefaultOutputCap;
    };
    // The input method row commits text without any key press, so handling key events alone would
    // not catch it. The exit row calls skip() itself; the probe is still running then.
    const Case cases[] = {
        {"typed input",
         [](IntroWorld&, TerminalView& v) {
             // Composed text goes through the will-send hook like any typed input.
             QInputMethodEvent compose;
             compose.setCommitString(QStringLiteral("\u00e9"));
             QApplication::sendEvent(&v, &compose);
         }},
        {"a burst of held output", [](IntroWorld&, TerminalView&) {}, 3}, // the probe's READY line passes it
        {"the safety timer", [](IntroWorld& w, TerminalView&) { ASSERT_TRUE(w.clock.runSafety()); }},
        {"the shell's exit", [](IntroWorld& w, TerminalView&) { w.controller->skip(); }},
    };
    for (const Case& c : cases) {
        IntroWorld w;
        TerminalView view;
        view.resize(view.sizeForCells(80, 30));
        // Set before the intro begins, so the limit already applies when the first output is held.
        view.setOutputCap(c.outputCap);
        w.controller->beginIfFirstShell(view);
        // Only one of the steps has run, so the banner found later must come from the ending and
        // not from the script.
        ASSERT_TRUE(w.clock.runStep()) << c.name;
        ASSERT_TRUE(startProbe(view)) << c.name;
        c.act(w, view);
        // The burst row ends only when the child's output arrives, so the test has to wait; its
        // act does nothing.
        ASSERT_TRUE(TestApp::waitUntil([&] { return !w.controller->playing(); })) << c.name;
        EXPECT_FALSE(view.outputHeld()) << c.name;
        EXPECT_TRUE(w.clock.pending().empty()) << c.name;
        ASSERT_TRUE(TestApp::waitUntil([&] { return lines(view).contains(QStringLiteral("READY")); })) << c.name;
        const QString text = lines(view);
        EXPECT_EQ(text.count(QStringLiteral("ACCESS GRANTED")), 1) << c.name;
        EXPECT_LT(text.indexOf(QStringLiteral("ACCESS GRANTED")), text.indexOf(QStringLiteral("READY"))) << c.name;
        w.controller->skip(); // a second end does nothing
        EXPECT_EQ(lines(view).count(QStringLiteral("ACCESS GRANTED")), 1) << c.name;
    }
}

TEST(JackInController, ViewThatGoesAwayEndsQuietly)
{
    IntroWorld w;
    auto view = std::make_unique<TerminalView>();
    w.controller->beginIfFirstShell(*view);
    ASSERT_TRUE(w.clock.runStep());
    // Destroys the view while a step is still scheduled. The controller has to notice this and not
    // write to a view that is gone.
    view.reset();
    // Steps feed nothing; the intro still runs to its last step.
    int steps = 0;
    while (w.clock.runStep())
        ++steps;
    // One step ran before the view went away, and 28 more make the script's 29. A longer or
    // shorter script changes this number and the loop count in the next test.
    EXPECT_EQ(steps, 28);
    EXPECT_FALSE(w.controller->playing());
    EXPECT_TRUE(w.clock.pending().empty());
}

TEST(JackInController, SkippingAfterTheLastStepPrintsNothingMore)
{
    IntroWorld w;
    TerminalView view;
    view.resize(view.sizeForCells(80, 30));
    w.controller->beginIfFirstShell(view);
    for (int i = 0; i < 29; ++i)
        ASSERT_TRUE(w.clock.runStep());
    EXPECT_FALSE(w.controller->playing());
    w.controller->skip(); // the shell exits just then
    EXPECT_FALSE(w.controller->playing());
    // The last step printed the banner already, so skip() must not add a second one.
    EXPECT_EQ(view.bufferText().count(QStringLiteral("ACCESS GRANTED")), 1);
}

TEST(JackInController, OnlyTheRunsFirstShellEverPlays)
{
    struct Case {
        const char* name;
        std::optional<QVariant> enabledAtFirst;
        bool firstPlays;
    };
    // The first row plays and uses up the chance. The other two do not play, yet they use it up
    // just the same.
    const Case cases[] = {
        {"on at the first shell", QVariant(true), true},
        {"off at the first shell, turned on later", QVariant(false), false},
        {"never set", std::nullopt, false},
    };
    for (const Case& c : cases) {
        IntroWorld w(c.enabledAtFirst);
        TerminalView first;
        w.controller->beginIfFirstShell(first);
        EXPECT_EQ(w.controller->playing(), c.firstPlays) << c.name;
        EXPECT_EQ(first.outputHeld(), c.firstPlays) << c.name;
        // The decision is made with the first shell whether or not the intro plays, and it is not
        // taken again.
        EXPECT_TRUE(w.controller->decided()) << c.name;
        w.controller->skip();

        // Switches the setting on after the decision; the rows that started with it off or unset
        // must still not play.
        w.defaults.set(JackInIntro::enabledKey, true);
        for (int launch = 0; launch < 3; ++launch) {
            TerminalView later;
            // A new view goes through the overload that takes a reference, and a restart in the
            // first view through the one that takes a pointer. Both have to respect the decision.
            w.controller->beginIfFirstShell(later);
            w.controller->beginIfFirstShell(&first); // a restart in the first view
            EXPECT_FALSE(w.controller->playing()) << c.name;
            EXPECT_FALSE(later.outputHeld()) << c.name;
        }
        // The cast selects the pointer overload. The call only has to return when there is no
        // view.
        w.controller->beginIfFirstShell(static_cast<TerminalView*>(nullptr));
    }
}

TEST(JackInController, PlaysOnceInTheFirstShellUnderRealTimers)
{
    IntroWorld w(QVariant(true), /*manual=*/false);
    TerminalView first;
    first.resize(first.sizeForCells(80, 30));
    first.show();
    w.controller->beginIfFirstShell(first);
    ASSERT_TRUE(first.startChild("/bin/sh", {"-c", "printf 'first-prompt$ '; sleep 30"}, TestApp::childEnvironment(),
                                 "sh", "/"));
    // The whole script runs at its real delays here, so the limit is far longer than for the other
    // waits.
    ASSERT_TRUE(TestApp::waitUntil([&] { return !w.controller->playing(); }, 30000));
    ASSERT_TRUE(TestApp::waitUntil([&] { return first.bufferText().contains(QStringLiteral("first-prompt$")); }));
    const QString text = first.bufferText();
    const QStringList expectedInOrder{
        ">> JACK-IN SEQUENCE // DECK:neo -> NODE:QUOR-CORE",
        "  [OK] routing via edge.quorterm   (192.0.2.17)  12ms",
        "  [OK] routing via relay.quorterm  (198.51.100.42)  23ms",
        "  [OK] routing via mesh.quorterm   (203.0.113.9)  31ms",
        "  [OK] routing via vault.quorterm  (203.0.113.77)  9ms",
        "  ICE handshake  " + QString(16, QChar(0x25AE)) + " 100%",
        "  session key ........ 0x5D9E-B4Q7-RX2K",
        "  \u2588\u2588 ACCESS GRANTED \u2588\u2588  welcome back, neo",
        "first-prompt$",
    };
    // Each search starts where the previous match ended, so the lines must appear in this order,
    // though other text may stand between them. The title is 49 characters long: found at 0, it
    // makes the next search start at 49.
    qsizetype at = 0;
    for (const QString& expected : expectedInOrder) {
        const qsizetype found = text.indexOf(expected, at);
        ASSERT_GE(found, 0) << expected.toStdString() << "\n" << text.toStdString();
        at = found + expected.size();
    }

    TerminalView second;
    second.resize(second.sizeForCells(80, 30));
    second.show();
    w.controller->beginIfFirstShell(second);
    // The first intro has finished, so this shows that a second shell is refused because the
    // chance is used up and not because another intro is still playing.
    EXPECT_FALSE(w.controller->playing());
    ASSERT_TRUE(second.startChild("/bin/sh", {"-c", "printf 'second-prompt$ '; sleep 30"}, TestApp::childEnvironment(),
                                  "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return second.bufferText().contains(QStringLiteral("second-prompt$")); }));
    EXPECT_FALSE(second.bufferText().contains(QStringLiteral("JACK-IN")));
    // The prompt must be the very first text, so not even a blank line from the intro may come
    // before it.
    EXPECT_TRUE(second.bufferText().startsWith(QStringLiteral("second-prompt$")));
}
