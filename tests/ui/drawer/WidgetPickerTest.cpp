// The widget picker: search, the highlight's keyboard moves, choosing and closing.
#include "ui/drawer/WidgetPicker.h"

#include "PanelTestSupport.h"
#include "ui/focus/WindowKeyboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

namespace {

[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Tests fill the drawer with makeWith, build a picker with open, and call show where focus or
// layout matters. Their effects are then read from kinds() and from the closes count.
struct PickerFixture : PanelTest::DrawerWorld {
    // The keeper of the picker's own window: the picker is shown alone.
    WindowKeyboard keyboard;
    // Declared after the keeper it is given, so it is destroyed before it.
    std::unique_ptr<WidgetPicker> picker;

    // On a second call the new picker is built while the old one still exists. The assignment then
    // destroys the old one, and the keeper is attached to the new one last.
    WidgetPicker& open(int slot)
    {
        picker = std::make_unique<WidgetPicker>(PanelTest::theme(), *window, slot, closer(), keyboard);
        keyboard.attach(*picker, {});
        return *picker;
    }

    void show()
    {
        picker->show();
        picker->activateWindow();
        // QWidget::focusWidget() names the child that holds focus within this window, even when
        // the window itself is not active, so the wait does not hinge on activation.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return picker->focusWidget() == picker->searchField(); }, 2000));
        QApplication::processEvents();
    }

    // Keys go to the search field, as when a user types, so the arrows, Return and Escape must
    // reach the picker from there.
    void key(Qt::Key which) { QTest::keyClick(picker->searchField(), which); }

    // Lists the kinds in slot order, so one comparison checks content, order and count together.
    QList<WidgetKind> kinds() const
    {
        QList<WidgetKind> list;
        for (const WidgetSlot& slot : drawer->slotList())
            list << slot.kind;
        return list;
    }
};

// True only if the whole widget lies within the viewport of its nearest scroll area. A card cut
// off at an edge, a null widget or one outside a scroll area gives false.
bool shownInScrollArea(QWidget* widget)
{
    QScrollArea* area = nullptr;
    for (QWidget* up = widget; up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    if (!area)
        return false;
    const QRect inViewport(widget->mapTo(area->viewport(), QPoint()), widget->size());
    return area->viewport()->rect().contains(inViewport);
}

} // namespace

TEST_F(PickerFixture, OpensOnTheSlotsKindAndBringsItIntoView)
{
    makeWith({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"matrix"))});
    open(1);
    // With the search empty, a kind's index in the full list is also its index in the results,
    // which the check through value() confirms.
    const auto matrix = allWidgetKinds().indexOf(WidgetKind(u"matrix"));
    EXPECT_EQ(picker->selection(), matrix);
    EXPECT_EQ(picker->results().value(matrix), WidgetKind(u"matrix"));
    EXPECT_EQ(picker->currentKind(), WidgetKind(u"matrix"));
    show();
    EXPECT_EQ(picker->focusWidget(), picker->searchField());
    ASSERT_NE(picker->card(WidgetKind(u"matrix")), nullptr);
    // This waits for show(), because positions mean little before the layout has run.
    EXPECT_TRUE(shownInScrollArea(picker->card(WidgetKind(u"matrix"))));
    EXPECT_EQ(picker->headers(), (QStringList{"USEFUL", "EYE CANDY", "FUN"}));
}

TEST_F(PickerFixture, ArrowsMoveThroughOneThreeColumnGridAndStayInside)
{
    makeWith({WidgetSlot(WidgetKind(u"stats"))});
    open(0);
    show();
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    const int last = int(allWidgetKinds().size()) - 1;
    // Up and Down move by three and stop at the ends: 5 goes to 8 and 7 to 4, while 1 would reach
    // -2 and stays at 0. Headings do not break the count.
    const QList<Case> cases = {
        {5, Qt::Key_Down, 8},        {1, Qt::Key_Up, 0},   {0, Qt::Key_Left, 0},
        {4, Qt::Key_Right, 5},       {4, Qt::Key_Left, 3}, {last - 1, Qt::Key_Down, last},
        {last, Qt::Key_Right, last}, {7, Qt::Key_Up, 4},
    };
    for (const Case& c : cases) {
        // Reach the start by arrows too, from the first card.
        key(Qt::Key_Home); // not handled: the field's own caret move
        // The start count is read once, so this many Lefts lead back to the first card from
        // wherever the last case ended.
        for (int i = picker->selection(); i > 0; --i)
            key(Qt::Key_Left);
        for (int i = 0; i < c.from; ++i)
            key(Qt::Key_Right);
        ASSERT_EQ(picker->selection(), c.from);
        key(c.key);
        EXPECT_EQ(picker->selection(), c.to) << "from " << c.from << " key " << c.key;
    }
    EXPECT_EQ(closes, 0);
}

TEST_F(PickerFixture, TypingNarrowsTheCardsAndResetsTheHighlight)
{
    makeWith({WidgetSlot(WidgetKind(u"cam"))});
    open(0);
    show();
    EXPECT_EQ(picker->selection(), int(allWidgetKinds().indexOf(WidgetKind(u"cam"))));
    QTest::keyClicks(picker->searchField(), QStringLiteral("matrix"));
    EXPECT_EQ(picker->selection(), 0);
    // An empty result would let the loop below pass without checking a kind.
    ASSERT_FALSE(picker->results().isEmpty());
    for (WidgetKind kind : picker->results())
        EXPECT_TRUE(kindRules(kind).matches(QStringLiteral("matrix")));
    // Rebuilds the headings from the results: categories in their fixed order, each added once at
    // its first matching kind.
    QStringList expected;
    for (WidgetCategory category : WidgetCategory::allCases())
        for (WidgetKind kind : picker->results())
            if (kindRules(kind).category() == category) {
                expected << category.title();
                break;
            }
    EXPECT_EQ(picker->headers(), expected);
    EXPECT_LT(picker->headers().size(), 3); // a category with nothing left shows no heading
}

TEST_F(PickerFixture, AKindNamedInItsTitleIsHighlightedFirstAndReturnTakesIt)
{
    struct Case {
        QString typed;
        QString title; // the kind Return should give the slot
    };
    // The second case shows that outer spaces and letter case do not count.
    const QList<Case> cases = {
        {QStringLiteral("clock"), QStringLiteral("WORLD CLOCKS")}, // SYS STATS's description holds it too
        {QStringLiteral("  Clock "), QStringLiteral("WORLD CLOCKS")},
        {QStringLiteral("sys stats"), QStringLiteral("SYS STATS")},
        {QStringLiteral("world clocks"), QStringLiteral("WORLD CLOCKS")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The picker of the previous case goes before its drawer is set up anew.
        picker.reset();
        makeWith({WidgetSlot(WidgetKind(u"weather"))});
        open(0);
        show();
        QTest::keyClicks(picker->searchField(), c.typed);
        const QList<WidgetKind> results = picker->results();
        ASSERT_GE(picker->selection(), 0);
        ASSERT_LT(picker->selection(), results.size());
        EXPECT_EQ(kindRules(results.at(picker->selection())).title(), c.title);
        key(Qt::Key_Return);
        ASSERT_EQ(kinds().size(), 1);
        EXPECT_EQ(kindRules(kinds().at(0)).title(), c.title);
    }
    // The fault this guards: a kind listed earlier matches "clock" in its description.
    picker.reset();
    makeWith({WidgetSlot(WidgetKind(u"weather"))});
    open(0);
    QTest::keyClicks(picker->searchField(), QStringLiteral("clock"));
    // Above zero means the results keep their listing order: the description match stays in front
    // and only the highlight passes over it.
    EXPECT_GT(picker->selection(), 0);
}

TEST_F(PickerFixture, LeftAndRightNeverMoveTheCaret)
{
    makeWith({WidgetSlot(WidgetKind(u"stats"))});
    open(0);
    show();
    QTest::keyClicks(picker->searchField(), QStringLiteral("s"));
    // After one letter the caret is at 1, so a Left that reached the field would show as 0.
    const int caret = picker->searchField()->cursorPosition();
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(picker->searchField()->cursorPosition(), caret);
    key(Qt::Key_Right);
    EXPECT_EQ(picker->searchField()->cursorPosition(), caret);
    // The two Lefts end on the first card and the Right moves to the second.
    EXPECT_EQ(picker->selection(), 1);
}

TEST_F(PickerFixture, ReturnChoosesTheHighlightedKindAndCloses)
{
    makeWith({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"clocks"))});
    open(1);
    show();
    key(Qt::Key_Right);
    // Read before Return, while the highlight still stands on the card to be chosen.
    const WidgetKind expected = picker->results().at(picker->selection());
    key(Qt::Key_Return);
    EXPECT_EQ(kinds(), (QList<WidgetKind>{WidgetKind(u"stats"), expected}));
    EXPECT_EQ(closes, 1);
}

TEST_F(PickerFixture, ChoosingTheCurrentKindStillCloses)
{
    makeWith({WidgetSlot(WidgetKind(u"weather"))});
    open(0);
    show();
    // Qt reports the keypad's Enter as a key of its own, apart from Return, so it is covered here.
    key(Qt::Key_Enter);
    EXPECT_EQ(kinds(), QList<WidgetKind>{WidgetKind(u"weather")});
    EXPECT_EQ(closes, 1);
}

TEST_F(PickerFixture, AClickOnACardChoosesIt)
{
    makeWith({WidgetSlot(WidgetKind(u"stats"))});
    open(0);
    show();
    QWidget* card = picker->card(WidgetKind(u"clocks"));
    ASSERT_NE(card, nullptr);
    // No arrow comes first, so the click alone has to choose and close.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    EXPECT_EQ(kinds(), QList<WidgetKind>{WidgetKind(u"clocks")});
    EXPECT_EQ(closes, 1);
}

TEST_F(PickerFixture, NoMatchSwallowsArrowsAndReturnButEscapeCloses)
{
    makeWith({WidgetSlot(WidgetKind(u"ping"))});
    open(0);
    show();
    QTest::keyClicks(picker->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(picker->results().isEmpty());
    ASSERT_NE(picker->noMatchLabel(), nullptr);
    EXPECT_EQ(picker->noMatchLabel()->text(), QStringLiteral("No widgets match “zzz”"));
    EXPECT_EQ(picker->noMatchLabel()->palette().color(QPalette::WindowText), PanelTest::theme().alertColor());
    EXPECT_TRUE(picker->headers().isEmpty());
    // Return has no card to take here, so it must neither change the slot nor close. The unchanged
    // text shows that no key edited the field.
    for (Qt::Key swallowed : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return})
        key(swallowed);
    EXPECT_EQ(picker->searchField()->text(), "zzz");
    EXPECT_EQ(kinds(), QList<WidgetKind>{WidgetKind(u"ping")});
    EXPECT_EQ(closes, 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
}

TEST_F(PickerFixture, ASlotThatIsGoneMarksNothingAndChangesNothing)
{
    makeWith({WidgetSlot(WidgetKind(u"matrix"))});
    // Only slot 0 exists. The highlight falls back to the first card, and Return still closes
    // although there is no slot to change.
    open(3);
    EXPECT_EQ(picker->currentKind(), std::nullopt);
    EXPECT_EQ(picker->selection(), 0);
    show();
    key(Qt::Key_Return);
    EXPECT_EQ(kinds(), QList<WidgetKind>{WidgetKind(u"matrix")});
    EXPECT_EQ(closes, 1);
}

TEST_F(PickerFixture, TheChoiceFollowsItsSlotWhenSlotsMove)
{
    makeWith({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"clocks")), WidgetSlot(WidgetKind(u"ping"))});
    open(1);
    show();
    // The opened slot, clocks, moves from index 1 to 0. Had the picker kept the number 1, the
    // choice would have landed on ping.
    drawer->remove(drawer->slotList().at(0));
    picker->choose(WidgetKind(u"matrix"));
    EXPECT_EQ(kinds(), (QList<WidgetKind>{WidgetKind(u"matrix"), WidgetKind(u"ping")}));

    open(1);
    // Now the opened slot itself is removed: the choice changes nothing, yet it counts as the
    // second close.
    drawer->remove(drawer->slotList().at(1));
    picker->choose(WidgetKind(u"hex"));
    EXPECT_EQ(kinds(), QList<WidgetKind>{WidgetKind(u"matrix")});
    EXPECT_EQ(closes, 2);
}

TEST_F(PickerFixture, ItsFixedSizeGivesWayOnlyToASmallerArea)
{
    makeWith({WidgetSlot(WidgetKind(u"stats"))});
    open(0);
    // The glow surrounds the panel, so its radius is added on both sides of each dimension.
    const QSize glow(2 * FloatingPanel::glowRadius, 2 * FloatingPanel::glowRadius);
    const struct {
        QSize area, panel;
    } cases[] = {
        {{1280, 800}, {620, 500}}, {{620, 500}, {620, 500}}, {{560, 800}, {560, 500}},
        {{900, 420}, {620, 420}},  {{400, 300}, {400, 300}},
    };
    // Width and height shrink independently. One picker runs through all areas, so the width must
    // return from 560 to 620 in the fourth case.
    for (const auto& c : cases) {
        picker->fitTo(c.area);
        EXPECT_EQ(picker->size(), c.panel + glow) << c.area.width() << "x" << c.area.height();
    }
}
