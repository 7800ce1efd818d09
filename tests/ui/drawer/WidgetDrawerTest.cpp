// The drawer panel, its slot views and the chip strip on a real drawer model.
#include "ui/drawer/WidgetDrawer.h"

#include "DrawerUiSupport.h"
#include "core/drawer/SlotKeys.h"
#include "ui/ambient/GlobeTraceWidget.h"
#include "ui/ambient/MatrixRainWidget.h"
#include "ui/drawer/ChipStrip.h"
#include "ui/drawer/SlotView.h"
#include "ui/kit/OutlineButton.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QGraphicsEffect>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
// The tests here check real focus, paint and drop events, which need a running QApplication;
// registering it from a global puts it in place before the first fixture is built.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Puts a shown, active drawer panel on a model that starts with three slots. Tests change the
// model or the window state and look at the view, or act on the view and look at the model.
struct Drawer : ::testing::Test {
    DrawerUi::Model model;
    DrawerModel& drawer = model.drawer;
    DrawerWindowState& window = model.window;
    // Built on window and model.keyboard, so it is declared after model and destroyed before it.
    std::unique_ptr<WidgetDrawer> view;

    // Kept apart from make() so that a test can drop the view and build a second one on the same
    // model and window state.
    void SetUp() override { make(); }
    void make()
    {
        view = std::make_unique<WidgetDrawer>(window, model.keyboard, allWidgetViews(), DrawerUi::theme());
        // 370 is the width at which the widgets' scale is 1; the scale tests below measure against
        // it.
        view->resize(370, 720);
        view->show();
        // Qt gives keyboard focus just to widgets of the active window, so hasFocus() would stay
        // false in the key tests without this and the wait after it.
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), TestLoop::windowWaitMs));
    }
    SlotView* slot(int index) { return view->slotView(index); }

    // What a drop of `text` on slot `index` reports: accepted or not.
    bool drop(int index, const QString& text)
    {
        // The events hold a pointer to this object and do not own it, so it has to outlive both
        // sends.
        QMimeData data;
        data.setText(text);
        const QPointF at(20, 40);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the drop mark can be checked on the next line.
        // The enter event comes first, as in a real drag.
        QCoreApplication::sendEvent(slot(index), &enter);
        // The slot lights up for text it will later refuse as well: the bad names in the first
        // test pass through here too.
        EXPECT_TRUE(slot(index)->isDropTarget());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slot(index), &dropped);
        EXPECT_FALSE(slot(index)->isDropTarget());
        return dropped.isAccepted();
    }
};

} // namespace

TEST_F(Drawer, DroppingAKindNameOnASlotSetsItSelectsItAndDisarms)
{
    drawer.addSlot();
    // Armed with a different kind, so the checks can tell that the drop placed globe and cleared
    // hex.
    window.setArmed(WidgetKind(u"hex"));
    ASSERT_EQ(drawer.slotCount(), 4);

    EXPECT_TRUE(drop(2, QStringLiteral("globe")));
    EXPECT_EQ(drawer.slotList()[2].kind, WidgetKind(u"globe"));
    EXPECT_EQ(window.focusedSlot(), 2);
    EXPECT_FALSE(window.armed());
    EXPECT_TRUE(qobject_cast<GlobeTraceWidget*>(slot(2)->widget()));

    const QList<WidgetSlot> before = drawer.slotList();
    window.setArmed(WidgetKind(u"hex"));
    // Near misses: a capital, a leading space and an unknown name. The match must be exact, with
    // no trimming or case folding.
    for (const QString& text : {QStringLiteral("Globe"), QStringLiteral(" globe"), QStringLiteral("weather2")})
        EXPECT_FALSE(drop(1, text)) << text.toStdString();
    // A refused drop changes nothing: the list is the same and the armed kind is still waiting to
    // be placed.
    EXPECT_EQ(drawer.slotList(), before);
    EXPECT_EQ(window.armed(), WidgetKind(u"hex"));
}

TEST_F(Drawer, TheSlotKeyReachesTheFocusedSlotsWidgetAndEscapeGivesTheKeyboardBack)
{
    QList<std::pair<int, QString>> posted;
    // Each widget reaches its key source through its context; the signal carries a slot index and
    // a key name.
    SlotKeys* keys = slot(1)->widget()->context().services.slotKeys;
    ASSERT_TRUE(keys);
    QObject::connect(keys, &SlotKeys::quorTermSlotKey, view.get(), [&](int index, const QString& key) {
        posted << std::pair{index, key};
    });

    window.focus(1); // the menu's Focus Slot 2
    // The focus change may arrive through the event loop, so it is waited for and not read at
    // once.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slot(1)->hasFocus(); }));
    EXPECT_EQ(window.keyFocusSlot(), 1);
    EXPECT_FALSE(slot(1)->keyboardMark()->isHidden());
    EXPECT_TRUE(slot(0)->keyboardMark()->isHidden());

    // The widget hears keys meant for its own slot index.
    const int ownIndex = slot(1)->widget()->context().widgetSlotIndex;
    EXPECT_EQ(ownIndex, 1);
    // Keys go to whatever holds the focus, as real typing does. A is no slot key, so four presses
    // give three posts.
    for (const auto key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_A})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(posted, (QList<std::pair<int, QString>>{{1, "space"}, {1, "left"}, {1, "right"}}));

    // Escape has to undo three things together: the window's key slot, the Qt focus and the
    // visible mark.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.keyFocusSlot());
    EXPECT_FALSE(slot(1)->hasFocus());
    EXPECT_TRUE(slot(1)->keyboardMark()->isHidden());
}

TEST_F(Drawer, ASlotKeyStaysInTheDrawerItWasPressedIn)
{
    // Every window's drawer shows the same model: a key pressed in one must not drive another's widget.
    DrawerWindowState otherWindow(drawer);
    WindowKeyboard otherKeyboard;
    // A second panel on the same drawer model but with its own window state and keyboard, as a
    // second window would have.
    WidgetDrawer other(otherWindow, otherKeyboard, allWidgetViews(), DrawerUi::theme());
    ASSERT_TRUE(other.slotView(1) && other.slotView(1)->widget());
    int heard = 0;
    int heardElsewhere = 0;
    // One counter per drawer. If both shared a SlotKeys object, a single press would raise both.
    QObject::connect(slot(1)->widget()->context().services.slotKeys, &SlotKeys::quorTermSlotKey, [&] { ++heard; });
    QObject::connect(other.slotView(1)->widget()->context().services.slotKeys, &SlotKeys::quorTermSlotKey,
                     [&] { ++heardElsewhere; });

    window.focus(1);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return slot(1)->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(heardElsewhere, 0);
    EXPECT_EQ(otherWindow.keyFocusSlot(), std::nullopt) << "the other window's keyboard stays where it was";
}

// A panel that takes no keys only loses what the user types next if its slot takes the keyboard; one that
// Space and the arrows drive gets it from a click on the panel, never from one on the slot's frame.
TEST_F(Drawer, ClickingASlotSelectsItAndOnlyAKeyedPanelTakesTheKeyboard)
{
    // Clicks the slot's own area, 16 pixels left of the title button and level with its middle, so
    // no header button takes the press.
    const auto clickHeader = [&] {
        // The bare header, left of the title.
        const QRect title = slot(2)->titleButton()->geometry();
        QTest::mouseClick(slot(2), Qt::LeftButton, Qt::NoModifier, QPoint(title.left() - 16, title.center().y()));
    };
    // Taken as a baseline, so the checks ask whether a click changed the key slot, whatever it was
    // at the start.
    const std::optional<int> before = window.keyFocusSlot();
    clickHeader();
    EXPECT_EQ(window.focusedSlot(), 2);
    // A focus change that must not happen cannot be waited for, so the loop runs for 100 ms to let
    // a late one show itself.
    TestLoop::spin(100);
    EXPECT_EQ(window.keyFocusSlot(), before);

    // Swaps in a kind whose widget answers true to usesSlotKeys(), so the two header clicks differ
    // just in what the slot holds.
    window.set(2, WidgetKind(u"nowplaying"));
    ASSERT_TRUE(slot(2)->widget() && slot(2)->widget()->usesSlotKeys());
    clickHeader();
    TestLoop::spin(100);
    EXPECT_EQ(window.keyFocusSlot(), before) << "the frame took the keyboard";
    QWidget* panel = slot(2)->widget();
    // The same slot again, but now the press lands on the widget itself, and this one must bring
    // the keyboard.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return window.keyFocusSlot() == std::optional<int>(2); }));
}

TEST_F(Drawer, AnArmedKindOverlaysEverySlotAndAClickPlacesIt)
{
    ChipStrip* strip = view->chipStrip();
    QTest::mouseClick(strip->chip(WidgetKind(u"matrix")), Qt::LeftButton);
    ASSERT_EQ(window.armed(), WidgetKind(u"matrix"));
    // Indexes start at 0 and the text counts from 1, so slot(0) reads IN SLOT 1. Arming covers
    // every slot, not just the focused one.
    for (int i = 0; i < drawer.slotCount(); ++i)
        EXPECT_EQ(slot(i)->overlayText(), QStringLiteral("PLACE MATRIX RAIN\nIN SLOT %1").arg(i + 1));

    // The overlay lies over the slot while a kind is armed, so it is what receives the placing
    // click.
    QTest::mouseClick(slot(0)->overlay(), Qt::LeftButton);
    EXPECT_EQ(drawer.slotList()[0].kind, WidgetKind(u"matrix"));
    EXPECT_FALSE(window.armed());
    for (int i = 0; i < drawer.slotCount(); ++i)
        EXPECT_TRUE(slot(i)->overlayText().isEmpty());
}

TEST_F(Drawer, ChipsArmAndDisarm)
{
    ChipStrip* strip = view->chipStrip();
    // One chip per known kind, in the order of allWidgetKinds(); the loop relies on this size
    // check before it indexes.
    ASSERT_EQ(strip->chips().size(), int(allWidgetKinds().size()));
    for (int i = 0; i < int(allWidgetKinds().size()); ++i)
        EXPECT_EQ(strip->chips()[i]->kind(), allWidgetKinds()[i]);
    EXPECT_EQ(strip->chip(WidgetKind(u"stats"))->text(), "Sys Stats");
    EXPECT_EQ(strip->chip(WidgetKind(u"thermal"))->text(), "Thermal & Power");
    EXPECT_EQ(strip->chip(WidgetKind(u"stats"))->toolTip(),
              "Clock + live CPU / memory — click, then click a slot (or drag onto a slot)");
    EXPECT_EQ(strip->chip(WidgetKind(u"cam"))->payload(), "cam");
    EXPECT_EQ(strip->hint(), ChipStrip::idleHint);

    // The first click arms radar and the second, on the same chip, disarms it.
    QTest::mouseClick(strip->chip(WidgetKind(u"radar")), Qt::LeftButton);
    QTest::mouseClick(strip->chip(WidgetKind(u"radar")), Qt::LeftButton);
    EXPECT_FALSE(window.armed());

    QTest::mouseClick(strip->chip(WidgetKind(u"radar")), Qt::LeftButton);
    // A click on another chip moves the arming over instead of cancelling it, and leaves just the
    // hex chip selected.
    QTest::mouseClick(strip->chip(WidgetKind(u"hex")), Qt::LeftButton);
    EXPECT_EQ(window.armed(), WidgetKind(u"hex"));
    for (WidgetChip* chip : strip->chips())
        EXPECT_EQ(chip->isSelected(), chip->kind() == WidgetKind(u"hex")) << chip->payload().toStdString();

    QTest::mouseClick(strip->chip(WidgetKind(u"clocks")), Qt::LeftButton);
    EXPECT_EQ(strip->hint(), "now click a slot  (esc: cancel)");
    EXPECT_EQ(strip->hintColor(), DrawerUi::theme().okColor());
    QTest::keyClick(strip->chip(WidgetKind(u"clocks")), Qt::Key_Escape);
    EXPECT_FALSE(window.armed());
    EXPECT_EQ(strip->hint(), ChipStrip::idleHint);

    // A drag of the cam chip onto a slot clears whatever was armed.
    window.setArmed(WidgetKind(u"globe"));
    // The chip's payload is the plain kind name, the same text a slot accepts in a drop, so chip
    // and slot are tested against each other.
    EXPECT_TRUE(drop(1, strip->chip(WidgetKind(u"cam"))->payload()));
    EXPECT_EQ(drawer.slotList()[1].kind, WidgetKind(u"cam"));
    EXPECT_FALSE(window.armed());

    // The row scrolls sideways when the drawer is narrower than the chips.
    EXPECT_GT(strip->chipRow()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(Drawer, HeaderCountsSlotsAndShowsTheMode)
{
    const CyberTheme theme = DrawerUi::theme();
    EXPECT_EQ(view->countText(), "3 slots");
    EXPECT_EQ(view->badgeText(), "PINNED");
    drawer.setShuffle(true);
    EXPECT_EQ(view->badgeText(), "SHUFFLE 30s");
    EXPECT_EQ(view->badgeColor(), theme.okColor());
    // Panic is switched on after shuffle, and the badge shows HACK MODE in place of the shuffle
    // text.
    drawer.togglePanic();
    ASSERT_TRUE(drawer.panicOn());
    EXPECT_EQ(view->badgeText(), "HACK MODE");
    EXPECT_EQ(view->badgeColor(), theme.alertColor());
    drawer.togglePanic();
    drawer.setShuffle(false);
    EXPECT_EQ(view->badgeText(), "PINNED");

    drawer.setSlotList({WidgetSlot(WidgetKind(u"ports"))});
    EXPECT_EQ(view->countText(), "1 slots");
    // One slot fills the height below the chip strip.
    QCoreApplication::processEvents();
    // The panel is 720 high; with one slot left, that slot must take more than 500 of it.
    EXPECT_GT(slot(0)->height(), 500);
    // Looks at direct children alone: buttons inside the slots and the chip strip lie deeper and
    // do not count.
    EXPECT_EQ(view->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 0)
        << "the header has no buttons";
}

TEST_F(Drawer, FiveTallSlotsScroll)
{
    // 420 high instead of 720: the three starting slots plus two more cannot all fit, so the
    // scroll bar gets a range.
    view->resize(370, 420);
    for (int i = 0; i < 2; ++i)
        drawer.addSlot();
    ASSERT_EQ(drawer.slotCount(), 5);
    QCoreApplication::processEvents();
    EXPECT_GT(view->slotScroll()->verticalScrollBar()->maximum(), 0);
}

TEST_F(Drawer, ASlotScrolledOutOfViewStopsAnimatingUntilItComesBack)
{
    view->resize(370, 420);
    for (int i = 0; i < 2; ++i)
        drawer.addSlot();
    // Every slot gets the same animated kind, so each has a poller whose running state can be
    // compared.
    for (int i = 0; i < drawer.slotCount(); ++i)
        drawer.set(i, WidgetKind(u"matrix"));
    // The explicit return type keeps this a reference to the widget's own poller; a plain lambda
    // would return by value.
    const auto poller = [&](int index) -> const Poller& {
        auto* rain = qobject_cast<MatrixRainWidget*>(slot(index)->widget());
        EXPECT_TRUE(rain);
        return rain->poller();
    };
    QScrollBar* bar = view->slotScroll()->verticalScrollBar();
    // Layout and the first start of the poller both come through the event loop. The 20 seconds
    // are a ceiling; the wait ends as soon as both hold.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && poller(0).isRunning(); }, 20000));
    EXPECT_FALSE(poller(4).isRunning()) << "the last slot lies below the visible area";

    bar->setValue(bar->maximum());
    // Both halves must be true at the same moment, so a drawer that merely starts the last slot
    // and leaves the first running fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return poller(4).isRunning() && !poller(0).isRunning(); }, 20000))
        << "scrolled down: the last slot runs, the first stops";
    bar->setValue(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return poller(0).isRunning() && !poller(4).isRunning(); }, 20000));
}

TEST_F(Drawer, AWidgetsFramesRepaintTheWidgetAloneNotTheSlotBeneathIt)
{
    drawer.set(0, WidgetKind(u"matrix"));
    // Counts paint events and returns false, so the watched widget still handles them as usual.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } slotPaints, widgetPaints;
    // Once the new widget has faded in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slot(0)->widget() && !slot(0)->widget()->graphicsEffect(); }, 20000));
    // Works off paints left over from the fade before the filters go on; otherwise they would
    // count against the slot.
    QCoreApplication::processEvents();
    slot(0)->installEventFilter(&slotPaints);
    slot(0)->widget()->installEventFilter(&widgetPaints);
    // The rain steps on its own; each step repaints it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return widgetPaints.count >= 3; }, 20000));
    // Judged after at least three widget paints, so a zero here is not just a sign that nothing
    // was drawn.
    EXPECT_EQ(slotPaints.count, 0) << "the slot's card and glow were painted again under the widget";
}

TEST_F(Drawer, RemovingASlotKeepsTheOtherViewsAndRenumbersThem)
{
    // Raw pointers taken before the removal, to prove that the surviving views and the widget are
    // the same objects and were not rebuilt.
    SlotView* second = slot(1);
    SlotView* third = slot(2);
    CyberWidget* thirdWidget = third->widget();
    drawer.remove(drawer.slotList()[0]);
    ASSERT_EQ(view->slotViews().size(), 2);
    EXPECT_EQ(slot(0), second);
    EXPECT_EQ(slot(1), third);
    EXPECT_EQ(third->widget(), thirdWidget);
    // Index 0 carries F1, so the slot that had index 1 moves down from F2 when the first one goes.
    EXPECT_EQ(second->badgeText(), "⌃⇧F1");
    EXPECT_EQ(third->badgeText(), "⌃⇧F2");
    // The widget learns its new index too, from 2 to 1; slot keys are posted by index and would
    // miss it with the old one.
    EXPECT_EQ(third->widget()->context().widgetSlotIndex, 1);

    drawer.set(1, WidgetKind(u"hex"));
    EXPECT_NE(third->widget(), thirdWidget) << "a new kind builds a new widget";
    EXPECT_TRUE(third->widget()->graphicsEffect()) << "it fades in";
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !third->widget()->graphicsEffect(); }))
        << "and draws plainly once it is in";
}

TEST_F(Drawer, HeaderButtonsAndTheContextMenu)
{
    SlotView* s = slot(0); // stats: has settings
    EXPECT_EQ(s->titleButton()->text(), "SYS STATS");
    EXPECT_EQ(s->titleButton()->toolTip(), "Click to switch widget (Ctrl+Shift+E / Ctrl+Alt+Shift+F1)");
    EXPECT_FALSE(s->gearButton()->isHidden());
    EXPECT_TRUE(s->switchButton()->showsTitle());
    EXPECT_EQ(s->switchButton()->text(), "Switch");
    QTest::mouseClick(s->titleButton(), Qt::LeftButton);
    EXPECT_EQ(window.pickerSlot(), 0);
    // Closes the picker first, so the gear click below is tested from a state with no panel open.
    window.closePanels();
    QTest::mouseClick(s->gearButton(), Qt::LeftButton);
    EXPECT_EQ(window.settingsSlot(), 0);
    window.closePanels();

    // Pin from the header and from the menu flip one flag.
    EXPECT_EQ(s->pinButton()->toolTip(), "Pin (shuffle skips)");
    QTest::mouseClick(s->pinButton(), Qt::LeftButton);
    EXPECT_TRUE(drawer.slotList()[0].pinned);
    EXPECT_EQ(s->pinButton()->toolTip(), "Unpin (shuffle may rotate)");
    // The menu is built on request and reads the slot's present state: pinned just above, it
    // offers Unpin.
    std::unique_ptr<QMenu> menu = s->makeContextMenu();
    QStringList labels;
    QAction* unpin = nullptr;
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
        // A section title is a separator with text and gets brackets here, so that "[Fun]" cannot
        // be mistaken for a widget of that name.
        labels << (action->isSeparator() && !action->text().isEmpty() ? "[" + action->text() + "]" : action->text());
        if (action->text() == "Unpin")
            unpin = action;
        if (action->text() == "Remove Slot")
            remove = action;
    }
    EXPECT_EQ(labels.mid(0, 2), (QStringList{"[Useful]", "Sys Stats"}));
    // Alt opens no menu: no item shows a mnemonic underline, "&" in a title included.
    for (QAction* action : menu->actions())
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
    // Qt reads a single & in an action's text as a mnemonic mark, so the title's & has to be
    // doubled to show as one.
    EXPECT_TRUE(labels.contains("Thermal && Power"));
    EXPECT_TRUE(labels.contains("[Eye Candy]"));
    EXPECT_TRUE(labels.contains("[Fun]"));
    EXPECT_EQ(labels.mid(labels.size() - 4),
              (QStringList{"Open Widget Picker…", "Widget Settings…", "Unpin", "Remove Slot"}));
    ASSERT_TRUE(unpin && remove);
    unpin->trigger();
    EXPECT_FALSE(drawer.slotList()[0].pinned);

    // A kind without settings has neither gear nor menu item.
    drawer.set(0, WidgetKind(u"ports"));
    EXPECT_TRUE(s->gearButton()->isHidden());
    const std::unique_ptr<QMenu> portsMenu = s->makeContextMenu();
    for (QAction* action : portsMenu->actions())
        EXPECT_NE(action->text(), "Widget Settings…");

    // A long title in a narrow drawer: the switch button shows only its symbol.
    drawer.set(0, WidgetKind(u"thermal"));
    // The width decides: at 300 the Thermal title leaves no room for the word and the tool tip
    // takes its place; at 520 the word is back and the tool tip goes.
    view->resize(300, 720);
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->switchButton()->showsTitle());
    EXPECT_EQ(s->switchButton()->toolTip(), "Switch widget");
    view->resize(520, 720);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->switchButton()->showsTitle());
    EXPECT_EQ(s->switchButton()->toolTip(), "");

    // Remove Slot on the only slot leaves it.
    drawer.setSlotList({WidgetSlot(WidgetKind(u"hex"))});
    const std::unique_ptr<QMenu> only = slot(0)->makeContextMenu();
    // The last entry is Remove Slot, as the label check above showed.
    only->actions().last()->trigger();
    EXPECT_EQ(drawer.slotCount(), 1);
}

TEST_F(Drawer, WidgetsWriteTheirSettingsBackThroughTheirSlot)
{
    CyberWidget* widget = slot(1)->widget();
    // The widget writes through a function in its context. The change reaches the model through
    // the event loop, hence the wait.
    widget->context().widgetSetConfig(QStringLiteral("units"), QStringLiteral("C"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return drawer.slotList()[1].config.value("units") == "C"; }));
    EXPECT_EQ(widget->context().widgetConfig.value("units"), "C") << "the widget sees its new settings";
    // A blank value removes the entry instead of storing a space.
    widget->context().widgetSetConfig(QStringLiteral("units"), QStringLiteral(" "));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !drawer.slotList()[1].config.contains("units"); }));

    // After its slot is gone the writer does nothing.
    const WidgetSetConfig writer = widget->context().widgetSetConfig;
    drawer.remove(drawer.slotList()[1]);
    writer(QStringLiteral("units"), QStringLiteral("F"));
    // Gives a delayed write time to land; without it the loop below could pass too early.
    TestLoop::spin(50);
    for (const WidgetSlot& s : drawer.slotList())
        EXPECT_FALSE(s.config.contains("units"));
}

TEST_F(Drawer, TheHostsRunFlagAndScaleReachEveryWidget)
{
    view->setWidgetsActive(false);
    // 555 / 370 = 1.5, the scale expected in each widget below.
    view->setPanelWidth(555);
    for (SlotView* s : view->slotViews()) {
        EXPECT_FALSE(s->widget()->context().widgetsActive);
        EXPECT_DOUBLE_EQ(s->widget()->context().widgetPanelScale, 1.5);
    }
    // The new slot has index 3, after the three the model starts with, and takes the flag set
    // earlier.
    drawer.addSlot();
    EXPECT_FALSE(slot(3)->widget()->context().widgetsActive) << "a new slot gets them too";
}

TEST_F(Drawer, ASlotFocusedBeforeTheDrawerShowedTakesTheKeyboardWhenItShows)
{
    // Just the view goes; the window state lives on and records the focus on slot 2 with no view
    // to act on it. The new view has to pick it up when shown.
    view.reset();
    window.focus(2);
    make();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return slot(2)->hasFocus(); }));
    EXPECT_EQ(window.keyFocusSlot(), 2);
}

TEST_F(Drawer, TheScaleFollowsThePanelsWidth)
{
    // 740 / 370 would be 2, but the scale stops at 1.5.
    view->resize(740, 720);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(slot(0)->widget()->context().widgetPanelScale, 1.5);
    // Below the limit the scale is the plain ratio: 407 / 370 = 1.1.
    view->resize(407, 720);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(slot(0)->widget()->context().widgetPanelScale, 1.1);
}
