/*
 * Exercises the window's title, status and footer bars, the toast and the status clock by changing
 * the models they show and reading back texts, colours and geometry. The fixture builds those
 * models over the settings and themes of ThemeViewFixture, and the tests construct their widgets
 * on them, so a change such as a new directory or theme reaches a widget through its model. Shell
 * activity is fed to the session's command tracker as events with times chosen by the test. The
 * widgets refer to the fixture's models and must be gone before TearDown. The last test compares
 * the stacked bars with stored pictures.
 */
#include "core/app/StatusClockText.h"
#include "core/drawer/ClockStyle.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/shell/SessionContext.h"
#include "core/term/RenderSettings.h"
#include "core/term/SessionLog.h"
#include "support/AllWidgetKinds.h"
#include "support/LayoutSettle.h"
#include "support/TestLoop.h"
#include "ui/chrome/AppFooter.h"
#include "ui/chrome/ShellStatusLine.h"
#include "ui/chrome/StatusBar.h"
#include "ui/chrome/StatusClock.h"
#include "ui/chrome/TitleBar.h"
#include "ui/chrome/ToastView.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/ChromeSymbol.h"
#include "ui/kit/OutlineButton.h"
#include "ui/render/RenderMenu.h"
#include "ui/theme/Screenshot.h"
#include "ui/theme/ThemeViewFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Drops colours and rectangles so that the texts and their order can be compared as one list.
QStringList texts(const QList<ChromeSegment>& pieces)
{
    QStringList out;
    for (const ChromeSegment& piece : pieces)
        out << piece.text;
    return out;
}

// GoogleTest makes a fresh instance for each test, so no session or drawer is carried over. The
// application version is different: it belongs to the process, some tests empty it, and SetUp
// therefore sets it again.
class ChromeBars : public ThemeViewFixture {
protected:
    // One tick shared by the status bar and the clock under test. The tests emit it by hand to
    // show a time of their choice.
    StatusClockTick clockTick;
    std::unique_ptr<DrawerModel> drawer;
    std::unique_ptr<DrawerWindowState> drawerState;
    std::unique_ptr<SessionContext> session;
    std::unique_ptr<SessionLog> log;
    std::unique_ptr<RenderSettings> render;

    void SetUp() override
    {
        // The base class goes first, since the lines below dereference themes and defaults.
        ThemeViewFixture::SetUp();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        themes->setThemeID(QStringLiteral("neon-tokyo"));
        drawer = std::make_unique<DrawerModel>(*defaults, allWidgetRules());
        drawerState = std::make_unique<DrawerWindowState>(*drawer);
        session = std::make_unique<SessionContext>();
        // A directory under home(), so that the bars have a path to shorten to ~.
        session->setCwd(home() + QStringLiteral("/src/quorterm"));
        log = std::make_unique<SessionLog>(*defaults, opener, SessionLog::SourceProvider{});
        render = std::make_unique<RenderSettings>(*defaults);
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: drawerState was built on drawer, and others on the
        // base class's defaults, so the base class is torn down last.
        render.reset();
        log.reset();
        session.reset();
        drawerState.reset();
        drawer.reset();
        ThemeViewFixture::TearDown();
    }

    // The list is filled by position, so its order must follow the members of StatusBar::Models.
    // It points into the fixture, and a bar built from it may not outlive the test.
    StatusBar::Models models()
    {
        return {*themes,   *drawerState, *session,     *library,      *favs, *log,
                clockTick, *shell,       render.get(), actions.get(), {}};
    }

    // A finished command, then optionally one that began its output `runningFor` ago.
    void runCommands(std::optional<qint64> lastExit, std::optional<int> runningForSeconds = {})
    {
        CommandTracker& tracker = session->tracker();
        const QDateTime now = QDateTime::currentDateTime();
        // A command is told in the order a shell reports it: prompt, command text, start of
        // output, then the end with its exit code.
        if (lastExit) {
            tracker.handle(ShellEvent::promptStart(), 1, now);
            tracker.handle(ShellEvent::currentCommand(QStringLiteral("false")), 1, now);
            tracker.handle(ShellEvent::outputStart(), 2, now);
            tracker.handle(ShellEvent::commandEnd(*lastExit), 3, now);
        }
        // No end event follows, so this command stays running. Its start of output is dated back:
        // with 3 it has been running for 3 seconds at once, and no test has to wait for that.
        if (runningForSeconds) {
            tracker.handle(ShellEvent::promptStart(), 4, now);
            tracker.handle(ShellEvent::currentCommand(QStringLiteral("make -j2 build")), 4, now);
            tracker.handle(ShellEvent::outputStart(), 5, now.addSecs(-*runningForSeconds));
        }
    }
};

} // namespace

TEST_F(ChromeBars, ChromeFontsAreTheFixedPitchSystemFont)
{
    EXPECT_EQ(ChromeStyle::chrome().pixelSize(), 11);
    EXPECT_EQ(ChromeStyle::chrome().weight(), QFont::Medium);
    EXPECT_EQ(ChromeStyle::chromeBig().pixelSize(), 12);
    EXPECT_EQ(ChromeStyle::chromeBig().weight(), QFont::DemiBold);
    // QFont holds what was asked for, while QFontInfo describes the font the system found, so this
    // checks the real match.
    EXPECT_TRUE(QFontInfo(ChromeStyle::chrome()).fixedPitch());
}

TEST_F(ChromeBars, TitleBarShowsTheDirectoryAndFollowsIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TitleBar(*themes, *session, &window);
    layout->addWidget(bar);
    layout->addStretch();
    window.resize(900, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestLoop::windowWaitMs));

    EXPECT_EQ(bar->height(), 30);
    // The home directory is shortened to ~; a path outside it, such as /etc below, stays whole.
    EXPECT_EQ(bar->subtitle(), QStringLiteral("\u2014 zsh \u2014 ~/src/quorterm"));
    EXPECT_EQ(bar->versionText(), QStringLiteral("v1.0.0"));
    session->setCwd(QStringLiteral("/etc"));
    EXPECT_EQ(bar->subtitle(), QStringLiteral("\u2014 zsh \u2014 /etc"));

    themes->setThemeID(QStringLiteral("amber-phosphor"));
    EXPECT_EQ(bar->theme().id, QStringLiteral("amber-phosphor"));
    // grab() paints at once, so the new theme's panel colour can be read without running the event
    // loop. The pixel near the corner is expected to be clear of text and buttons.
    const QImage shot = bar->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5).rgb(), CyberTheme::color(bar->theme().panel).rgb());

    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(bar->versionText(), QStringLiteral("v"));
}

TEST_F(ChromeBars, TitleBarKeepsItsTitleClearOfTheMenusAfterAThemeChange)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TitleBar(*themes, *session, &window);
    auto* menus = new QMenuBar;
    menus->addMenu(QStringLiteral("File"));
    menus->addMenu(QStringLiteral("Help"));
    bar->setMenuBar(menus);
    layout->addWidget(bar);
    layout->addStretch();
    window.resize(900, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestLoop::windowWaitMs));
    const int before = menus->width();
    // Menus this wide from the start would make the loop below fail for a reason other than the
    // theme change.
    ASSERT_LT(before, bar->width() / 3);

    // Restyling the menus makes the toolkit stretch them over the whole bar, over the centred title.
    for (const char* id : {"blade-runner", "amber-phosphor"}) {
        themes->setThemeID(QString::fromLatin1(id));
        // Layout work arrives as posted events, so they are delivered before the menus are
        // measured; a check right after setThemeID could pass too early.
        QCoreApplication::processEvents();
        EXPECT_LT(menus->geometry().right(), bar->width() / 3) << id;
        const QImage shot = bar->grab().toImage();
        // The name's neon ink is in the middle of the bar.
        const QColor ink = bar->theme().primaryColor();
        bool found = false;
        // Searches a band 120 pixels wide and 20 high around the middle and stops at the first
        // hit.
        for (int x = bar->width() / 2 - 60; x < bar->width() / 2 + 60 && !found; ++x)
            for (int y = 5; y < 25 && !found; ++y) {
                const QColor c = shot.pixelColor(x, y);
                // Adds up the differences of the three channels, which leaves room for smoothed
                // edges. Ink (255, 0, 128) against a pixel (240, 20, 120) gives 15 + 20 + 8 = 43,
                // which is below 60 and counts as found.
                found = std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                            std::abs(c.blue() - ink.blue()) <
                        60;
            }
        EXPECT_TRUE(found) << id;
    }
}

// The name's glow is blurred once: the bar repaints for every directory and hover of the window.
TEST_F(ChromeBars, TitleBarBlursTheNamesGlowOnceAndAgainOnlyForANewLook)
{
    TitleBar bar(*themes, *session);
    bar.resize(900, TitleBar::barHeight);
    const QImage first = bar.grab().toImage();
    session->setCwd(QStringLiteral("/etc"));
    bar.grab();
    // Back to the first directory, so that the picture can equal the first one. Three paints have
    // then used one glow.
    session->setCwd(home() + QStringLiteral("/src/quorterm"));
    EXPECT_EQ(bar.grab().toImage(), first);
    EXPECT_EQ(bar.nameGlow().made(), 1);

    themes->setThemeID(QStringLiteral("amber-phosphor")); // another colour
    bar.grab();
    EXPECT_EQ(bar.nameGlow().made(), 2);
    bar.resize(700, TitleBar::barHeight); // the centred name moves, its glow with it
    bar.grab();
    EXPECT_EQ(bar.nameGlow().made(), 2);
}

TEST_F(ChromeBars, TitleBarButtonsCloseAndMinimiseTheWindow)
{
    // The close request is counted and refused, so the window is still open for the click on the
    // minimise button.
    struct Window : QWidget {
        int closes = 0;
        void closeEvent(QCloseEvent* event) override
        {
            ++closes;
            event->ignore();
        }
    } window;
    auto* bar = new TitleBar(*themes, *session, &window);
    bar->setGeometry(0, 0, 700, TitleBar::barHeight);
    window.resize(700, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestLoop::windowWaitMs));
    QAbstractButton* close = bar->closeButton();
    QAbstractButton* minimise = bar->minimiseButton();
    // At the right end, close last, clear of the version text.
    EXPECT_EQ(close->geometry().right(), bar->width() - 7);
    EXPECT_LT(minimise->geometry().right(), close->geometry().left());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(window.closes, 1);
    QTest::mouseClick(minimise, Qt::LeftButton);
    // The window system carries out the change and reports it later, so the state is awaited, not
    // read right after the click.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return window.isMinimized(); }, 5000));
}

TEST_F(ChromeBars, TitleBarDoubleClickTogglesMaximise)
{
    QWidget window;
    auto* bar = new TitleBar(*themes, *session, &window);
    bar->setGeometry(0, 0, 600, TitleBar::barHeight);
    window.resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestLoop::windowWaitMs));
    ASSERT_FALSE(window.isMaximized());
    // On the text as anywhere else: the texts take no clicks of their own.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->rect().center());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return window.isMaximized(); }, 5000));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !window.isMaximized(); }, 5000));
}

TEST_F(ChromeBars, ToastAppearsInItsColourAndGoes)
{
    QWidget host;
    host.resize(800, 400);
    // Declared after its parent, so it is destroyed first and leaves the host's list of children.
    // In the other order the host would delete an object that lives on the stack.
    ToastView toast(*themes, *session, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, TestLoop::windowWaitMs));
    EXPECT_FALSE(toast.isVisible());

    struct Case {
        QString text;
        QColor colour;
    };
    const CyberTheme theme = themes->theme();
    // The text that starts with a cross mark is expected in the alert colour, the plain one in the
    // primary colour.
    for (const Case& c : {Case{QStringLiteral("\u2717 Unknown theme nope"), theme.alertColor()},
                          Case{QStringLiteral("Theme: Neon Tokyo"), theme.primaryColor()}}) {
        SCOPED_TRACE(c.text.toStdString());
        session->showToast(c.text, 0.3);
        EXPECT_TRUE(toast.isVisible());
        EXPECT_EQ(toast.text(), c.text);
        EXPECT_EQ(toast.textColor(), c.colour);
        // The box is the toast's final place in the host's coordinates, so it can be checked while
        // the toast is still moving. bottom() is the last row inside, hence the + 1 in the next
        // check.
        const QRect box = toast.restingBox();
        EXPECT_EQ(box.bottom() + 1, host.height() - ToastView::bottomGap);
        // One pixel of play covers the half lost when whole pixels are centred.
        EXPECT_NEAR(box.center().x(), host.width() / 2, 1);
        // Waiting here also lets the next case start with the toast hidden.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return !toast.isVisible(); }, 5000)) << "the toast never went";
    }

    // A click takes it down at once, long before its time.
    session->showToast(QStringLiteral("Copied"), 60);
    ASSERT_TRUE(toast.isVisible());
    TestLoop::spin(250); // in place
    // mouseClick takes a point in the toast's own coordinates, so the toast's position is
    // subtracted from the box's centre.
    QTest::mouseClick(&toast, Qt::LeftButton, {}, toast.restingBox().center() - toast.pos());
    // The session drops the toast during the click itself, while the view is given time to leave
    // the screen.
    EXPECT_FALSE(session->toast());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !toast.isVisible(); }, 5000));
}

TEST_F(ChromeBars, ClockChangesOnTheMinuteAndAtOnceForA24HourChoice)
{
    StatusClock clock(*themes, *defaults, clockTick);
    EXPECT_EQ(clock.toolTip(), QStringLiteral("Widgets \u25B8 Use 24-Hour Clock"));
    // Until the test sends a tick the clock shows the real time, so just the shape of the text can
    // be checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d (AM|PM)$")).match(clock.text()).hasMatch())
        << clock.text().toStdString();
    QSignalSpy changes(&clock, &StatusClock::textChanged);

    // Two seconds before a new minute: one second on is 13:44:59, still 1:44 PM, and two seconds
    // on is 13:45:00.
    const QDateTime at(QDate(2026, 7, 1), QTime(13, 44, 58));
    StatusClockTick& tick = clockTick;
    emit tick.tick(at);
    EXPECT_EQ(clock.text(), QStringLiteral("1:44 PM"));
    // Counted after the first tick, because whether that tick changes the text depends on the real
    // time at which the test runs.
    const int afterFirst = int(changes.count());
    emit tick.tick(at.addSecs(1));
    EXPECT_EQ(changes.count(), afterFirst) << "same minute, same text";
    emit tick.tick(at.addSecs(2));
    EXPECT_EQ(clock.text(), QStringLiteral("1:45 PM"));
    EXPECT_EQ(changes.count(), afterFirst + 1);

    // No tick is sent here: storing the setting must change the text by itself.
    defaults->set(ClockStyle::key, true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(clock.text()).hasMatch())
        << clock.text().toStdString();
    emit tick.tick(at);
    EXPECT_EQ(clock.text(), QStringLiteral("13:44"));

    // And the shared tick really runs.
    QSignalSpy ticks(&tick, &StatusClockTick::tick);
    // Nothing is emitted by hand now. wait() runs the event loop until a tick arrives or 3 seconds
    // have passed.
    EXPECT_TRUE(ticks.wait(3000));
}

TEST_F(ChromeBars, StatusLineShowsHostCommandAndToast)
{
    ShellStatusLine line(*themes, *session);
    line.resize(900, 20);
    const CyberTheme theme = themes->theme();
    EXPECT_TRUE(line.pieces().isEmpty()) << "nothing ran yet";

    runCommands(2);
    ASSERT_EQ(line.pieces().size(), 1);
    EXPECT_EQ(line.pieces()[0].text, QStringLiteral("\u2717 exit 2"));
    EXPECT_EQ(line.pieces()[0].color, theme.alertColor());
    EXPECT_FALSE(line.counting());

    session->setSshHost(QStringLiteral("pi@lab"));
    session->showToast(QStringLiteral("Saved"), 60);
    // The empty first argument skips the finished command, and the running one takes the place of
    // exit 2. Host, command and toast are then expected in that order.
    runCommands(std::nullopt, 3);
    EXPECT_TRUE(line.counting());
    const QStringList shown = texts(line.pieces());
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("\u21C4 SSH pi@lab"));
    EXPECT_EQ(line.pieces()[0].color, theme.secondaryColor());
    // The command began 3 seconds ago by the clock, so the count may step to 4 before the text is
    // read.
    EXPECT_TRUE(shown[1] == QStringLiteral("\u25B6 make -j2 build 3s") ||
                shown[1] == QStringLiteral("\u25B6 make -j2 build 4s"))
        << shown[1].toStdString();
    EXPECT_EQ(shown[2], QStringLiteral("Saved"));
    EXPECT_EQ(line.pieces()[2].color, theme.primaryColor());

    // The seconds go on by themselves.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return texts(line.pieces())[1] != shown[1]; }, 5000));

    // The end turns the same piece from a running count into an exit code and stops the counting.
    session->tracker().handle(ShellEvent::commandEnd(0), 9, QDateTime::currentDateTime());
    EXPECT_FALSE(line.counting());
    EXPECT_EQ(texts(line.pieces())[1], QStringLiteral("\u2713 exit 0"));
}

TEST_F(ChromeBars, StatusBarFollowsTheShellTheThemeAndTheDrawer)
{
    StatusBar bar(models());
    bar.resize(1400, 40);
    const CyberTheme theme = themes->theme();

    EXPECT_EQ(bar.shellState()->text(), QStringLiteral("\u25CF ZSH ONLINE"));
    // The label's text colour is the WindowText role of its palette, so it can be read without
    // painting.
    EXPECT_EQ(bar.shellState()->palette().color(QPalette::WindowText), theme.okColor());
    bar.setShellAlive(false);
    EXPECT_EQ(bar.shellState()->text(), QStringLiteral("\u25CF SHELL EXITED"));
    EXPECT_EQ(bar.shellState()->palette().color(QPalette::WindowText), theme.alertColor());
    EXPECT_TRUE(bar.commandsButton()->isEnabled()) << "controls stay usable";

    EXPECT_EQ(bar.themeName()->text(), QStringLiteral("\u25CF NEON TOKYO"));
    themes->setThemeID(QStringLiteral("amber-phosphor"));
    EXPECT_EQ(bar.themeName()->text(), QStringLiteral("\u25CF AMBER PHOSPHOR"));

    EXPECT_EQ(bar.shuffleButton()->title(), QStringLiteral("Shuffle: Off"));
    bar.shuffleButton()->click();
    // Checked in the drawer as well as in the title: the click has to change the model, and the
    // model's change has to come back to the bar.
    EXPECT_TRUE(drawer->shuffle());
    EXPECT_EQ(bar.shuffleButton()->title(), QStringLiteral("Shuffle: On"));
    EXPECT_EQ(bar.shuffleButton()->color(), themes->theme().okColor());

    EXPECT_EQ(bar.hackButton()->title(), QStringLiteral("Hack Mode"));
    bar.hackButton()->click();
    EXPECT_TRUE(drawer->panicOn());
    EXPECT_EQ(bar.hackButton()->title(), QStringLiteral("Hack Mode: ON"));
    EXPECT_EQ(bar.hackButton()->color(), themes->theme().alertColor());
    bar.hackButton()->click();
    EXPECT_FALSE(drawer->panicOn());

    struct Case {
        double start;
        OutlineButton* button;
        const char* shown;
    };
    // The label drops the fraction, so 13.5 reads 13pt. A click from there reads 14pt upwards and
    // 12pt downwards, while 28 and 9 are the ends of the range, where a further click leaves the
    // size as it is.
    for (const Case& c : {Case{13.5, bar.largerButton(), "14pt"}, Case{28, bar.largerButton(), "28pt"},
                          Case{9, bar.smallerButton(), "9pt"}, Case{13.5, bar.smallerButton(), "12pt"}}) {
        themes->setFontSize(c.start);
        c.button->click();
        EXPECT_EQ(bar.fontSizeLabel()->text(), QString::fromUtf8(c.shown)) << c.start;
    }
    themes->setFontSize(13.5);
    EXPECT_EQ(bar.fontSizeLabel()->text(), QStringLiteral("13pt"));

    drawerState->setPickerSlot(0);
    bar.commandsButton()->click();
    EXPECT_FALSE(drawerState->pickerSlot()) << "the picker closes before the palette opens";
    EXPECT_TRUE(drawerState->paletteOpen());

    const int before = drawer->slotCount();
    bar.addPaneButton()->click();
    EXPECT_EQ(drawer->slotCount(), before + 1);
    // The state is read first and then compared, so the check holds whether the drawer was open or
    // closed.
    const bool open = drawer->isOpen();
    bar.widgetsButton()->click();
    EXPECT_NE(drawer->isOpen(), open);
}

TEST_F(ChromeBars, StatusBarButtonsFoldToTheirSymbolRatherThanClip)
{
    StatusBar bar(models());
    bar.show();
    const QList<OutlineButton*> folding = {bar.commandsButton(), bar.addPaneButton(), bar.widgetsButton(),
                                           bar.themeMenuButton()};
    // ASSERT_TRUE in a lambda returns from the lambda and not from the test, so a width that is
    // not reached is reported and the test goes on.
    const auto settle = [&](int width) {
        bar.resize(width, bar.sizeHint().height());
        ASSERT_TRUE(TestLoop::waitUntil([&] { return bar.width() == width; }));
        TestLoop::settle(bar); // the buttons fold over a few posted layout requests
    };
    settle(1800);
    for (OutlineButton* button : folding)
        EXPECT_TRUE(button->showsTitle()) << button->title().toStdString();

    settle(bar.minimumSizeHint().width());
    for (OutlineButton* button : folding) {
        EXPECT_FALSE(button->showsTitle()) << button->title().toStdString();
        EXPECT_EQ(button->toolTip(), button->title()) << "a folded button is named in its tooltip";
    }
    // Menus are windows of their own even when they are children of the bar, so they are passed
    // over together with hidden items. A visible item narrower than its minimum would be clipped.
    for (QWidget* item : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (item->isVisible() && !item->isWindow()) {
            EXPECT_GE(item->width(), item->minimumSizeHint().width()) << item->metaObject()->className();
        }
    }

    settle(1800);
    for (OutlineButton* button : folding)
        EXPECT_TRUE(button->showsTitle()) << "widening brings the title back: " << button->title().toStdString();

    // Between the two, a button is whole or folded to its symbol's own box, never an empty box around the
    // symbol (a 1066 px window's "Add Pane" was).
    const int full = bar.sizeHint().width();
    // Steps of 23 pixels sample the range; the layout has to settle at each width, which would
    // make a pass over every pixel slow.
    for (int width = bar.minimumSizeHint().width(); width < full; width += 23) {
        settle(width);
        for (OutlineButton* button : folding) {
            // A width equal to the button's own hint means that it was neither squeezed nor
            // stretched in its current form.
            EXPECT_EQ(button->width(), button->sizeHint().width()) << width << ' ' << button->title().toStdString();
            EXPECT_EQ(button->showsTitle(), !button->isFolded()) << width << ' ' << button->title().toStdString();
        }
    }
}

TEST_F(ChromeBars, StatusBarMenusHoldTheThemesAndThePromptStyles)
{
    StatusBar bar(models());
    QMenu* themeMenu = bar.themeMenuButton()->menu();
    QMenu* shellMenu = bar.shellMenuButton()->menu();
    // Both pointers are used below, so a missing menu has to end the test here.
    ASSERT_TRUE(themeMenu && shellMenu);
    EXPECT_EQ(bar.shellMenuButton()->toolTip(), QStringLiteral("Prompt style"));
    QStringList themeTitles;
    for (QAction* a : themeMenu->actions())
        themeTitles << a->text();
    // Looks for one entry and not for the full list, so themes can be added without touching this
    // test.
    EXPECT_TRUE(themeTitles.contains(QStringLiteral("Amber Phosphor"))) << themeTitles.join(u'|').toStdString();

    QStringList styleTitles;
    for (QAction* a : shellMenu->actions())
        styleTitles << a->text();
    EXPECT_TRUE(styleTitles.contains(QStringLiteral("Neon Basic"))) << styleTitles.join(u'|').toStdString();
    EXPECT_TRUE(styleTitles.contains(QStringLiteral("S \u00B7 Synth Banner")));
}

TEST_F(ChromeBars, FooterTells)
{
    AppFooter footer(*themes, *session, ChromeStyle::chrome());
    footer.resize(900, AppFooter::footerHeight);
    const CyberTheme theme = themes->theme();
    EXPECT_EQ(footer.height(), 22);

    QStringList shown = texts(footer.pieces());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("QuorTerm 1.0.0"), QStringLiteral("\u00B7"),
                                  QStringLiteral("Local zsh"), QStringLiteral("\u00B7"),
                                  QStringLiteral("~/src/quorterm"), QStringLiteral("// JACKED IN")}));
    EXPECT_EQ(footer.pieces()[2].color, theme.okColor());
    EXPECT_EQ(footer.directoryToolTip(), home() + QStringLiteral("/src/quorterm"));

    session->setSshHost(QStringLiteral("pi@lab"));
    session->showToast(QStringLiteral("Copied"), 60);
    footer.setShellAlive(false);
    shown = texts(footer.pieces());
    // The toast is put in before the closing text and makes the seventh piece, so the connection
    // stays at index 2 and the directory at index 4.
    ASSERT_EQ(shown.size(), 7);
    EXPECT_EQ(shown[2], QStringLiteral("Disconnected"));
    EXPECT_EQ(footer.pieces()[2].color, theme.alertColor());
    EXPECT_EQ(shown[4], QStringLiteral("pi@lab:~/src/quorterm"));
    EXPECT_EQ(shown[5], QStringLiteral("\u00B7 Copied"));

    // A long directory stays on one line and leaves the fixed text in place.
    session->setCwd(home() + QStringLiteral("/") + QString(300, u'd'));
    // One copy of the pieces, so that the rectangles compared below come from the same layout.
    const QList<ChromeSegment> pieces = footer.pieces();
    EXPECT_LE(pieces[4].rect.right(), pieces.last().rect.left());
    EXPECT_LE(pieces.last().rect.right(), footer.width());
    EXPECT_TRUE(pieces[4].text.contains(QChar(0x2026))) << "elided";

    QCoreApplication::setApplicationVersion(QString());
    // For an empty version the footer shows a dash, where the title bar leaves a bare v.
    EXPECT_EQ(footer.pieces()[0].text, QStringLiteral("QuorTerm \u2014"));
}

TEST_F(ChromeBars, OutlineButtonDrawsItsSymbolAndDims)
{
    for (const char* name :
         {"shuffle", "exclamationmark.triangle", "textformat.size.smaller", "textformat.size.larger", "command",
          "plus.rectangle", "sidebar.right", "paintpalette", "chevron.left.forwardslash.chevron.right", "clear"})
        EXPECT_TRUE(ChromeSymbol::known(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(ChromeSymbol::pixmap(QStringLiteral("no.such.symbol"), Qt::white, 12, 1).isNull());

    int clicks = 0;
    // This button has no title, so the larger width of the other one comes from its text. The
    // heights must agree for both kinds to fit one row.
    OutlineButton icon(QString(), QStringLiteral("command"), Qt::white, [&] { ++clicks; });
    OutlineButton titled(QStringLiteral("Commands"), QStringLiteral("command"), Qt::white);
    EXPECT_GT(titled.sizeHint().width(), icon.sizeHint().width());
    EXPECT_EQ(icon.sizeHint().height(), titled.sizeHint().height());
    icon.click();
    EXPECT_EQ(clicks, 1);

    // The button was never shown or laid out, so it needs a size before it can be rendered.
    icon.resize(icon.sizeHint());
    // Drawn over black, so only what the button paints lights a pixel.
    const auto picture = [&icon] {
        QImage image(icon.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        // DrawChildren without DrawWindowBackground leaves out the widget's background, which
        // would otherwise cover the black.
        icon.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    // qGray weighs the three channels into one value from 0 to 255, so the coloured and the dimmed
    // symbol can be compared by a single number.
    const auto brightest = [](const QImage& image) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        return best;
    };
    const int enabled = brightest(picture());
    icon.setEnabled(false);
    const int disabled = brightest(picture());
    EXPECT_GT(enabled, 200);
    // White at 0.35 over black is about 0.35 * 255 = 89, which is below 127, half of a fully lit
    // pixel.
    EXPECT_LT(disabled, enabled / 2) << "drawn at 0.35 while disabled";
}

TEST_F(ChromeBars, ChromeStackedInTwoThemes)
{
    struct Case {
        QString id;
        QString toast;
    };
    for (const Case& c : {Case{QStringLiteral("neon-tokyo"), QStringLiteral("Theme: Neon Tokyo")},
                          Case{QStringLiteral("amber-phosphor"), QStringLiteral("\u2717 Unknown theme nope")}}) {
        SCOPED_TRACE(c.id.toStdString());
        themes->setThemeID(c.id);
        // The session lives through both rounds, so the host is cleared and a command is run at
        // the start of each, and the toast is cleared at the end.
        session->setSshHost(std::nullopt);
        runCommands(2);

        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, themes->theme().bgColor());
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new TitleBar(*themes, *session, &window));
        // The stretch takes up the free height and keeps the title bar at the top and the other
        // two bars at the bottom.
        layout->addStretch(1);
        auto* status = new StatusBar(models(), &window);
        layout->addWidget(status);
        layout->addWidget(new AppFooter(*themes, *session, ChromeStyle::chrome(), &window));
        // The stored pictures have one size, so the window must not follow its content.
        window.setFixedSize(1360, 170);
        // A child of the window but not part of the layout, so it lies over the bars without
        // moving them.
        ToastView toast(*themes, *session, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestLoop::windowWaitMs));
        session->showToast(c.toast, 60);
        TestLoop::settle(window); // slid in
        // A fixed time, so the picture does not depend on when it is taken.
        emit clockTick.tick(QDateTime(QDate(2026, 7, 1), QTime(21, 7)));
        Screenshot::expectMatches(window.grab().toImage(), QStringLiteral("chrome-") + c.id, QStringLiteral("ui-app"));
        session->clearToast();
    }
}
