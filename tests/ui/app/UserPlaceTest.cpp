// The user's place is where they last typed or clicked, the terminal included while it only stands in for a
// place out of sight; a panel closes back to where it was opened; a place that goes hands the keyboard on.
// Real keys and clicks under a window manager.
#include "PlaceFixture.h"
#include "core/app/ShortcutTable.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "support/WindowManagerRun.h"
#include "ui/app/QuorTermApp.h"
#include "ui/commands/CommandPalette.h"
#include "ui/drawer/SlotSettingsEditor.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetPicker.h"
#include "ui/tabs/TabChip.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

constexpr int lineWaitMs = 20000;

struct UserPlace : AppTest::PlaceApp {
    MainWindow* main = nullptr;
    TermSession* session = nullptr;
    int words = 0;

    template <typename T> T* shown() const { return shownIn<T>(main); }

    QString word(const char* stem) { return QString::fromLatin1(stem) + QString::number(++words); }

    // The program with the drawer open: slot 1 IRC (no server), slot 2 a panel with no field, slot 3 Grok.
    bool start()
    {
        main = launchWithDrawer();
        if (!main)
            return false;
        session = app->tabs().mainSession().get();
        return fillDrawer(main, {QStringLiteral("irc"), QStringLiteral("matrix"), QStringLiteral("grok")});
    }

    QLineEdit* ircField() const { return fieldWithPlaceholder(slotIn(main, 0), QStringLiteral("message ")); }
    QLineEdit* grokField() const { return fieldWithPlaceholder(slotIn(main, 2), QStringLiteral("Ask Grok")); }

    bool terminalShows(const TermSession& s, const QString& text) const
    {
        return s.view() && s.view()->bufferText().contains(text);
    }

    // The main window's terminal with an empty prompt, the keyboard on it.
    void clearTerminal()
    {
        XdoTool::click(main->terminal());
        XdoTool::key(QStringLiteral("ctrl+u"));
        TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, lineWaitMs);
    }

    // Types a word into the field by real keys; whether it got there.
    static bool typedInto(QLineEdit* field, const QString& text)
    {
        XdoTool::type(text);
        return TestLoop::waitUntil([&] { return field->text().contains(text); }, lineWaitMs);
    }
};

// Where the user is typing, reached as a user reaches it. `enter` gives the field that holds what is typed
// there (none: the terminal or a slot's frame); `here` says the keyboard is in the place.
struct Place {
    const char* name;
    std::function<QLineEdit*()> enter;
    std::function<bool()> here;
    std::function<void()> leave;
    // A panel over the window: what lies under its dimmer cannot be reached meanwhile.
    bool modal = false;
    // Not hidden by the drawer: the terminal is reached only by a click.
    bool outsideDrawer = false;
    bool terminal = false;
};

enum class Hide { drawer, tabSwitch, newTab };
enum class Meanwhile { nothing, click, type, typeReturn };

} // namespace

// Places × what hides them × what the user does meanwhile → where the next typed line goes: back to the
// place, unless the user worked in a terminal of the window's tab group meanwhile (the tabs of a group are
// one window to the user); an open panel is its window's own and stays until it closes.
class UserPlaceTable : public UserPlace {
protected:
    void runPlace(const Place& place, std::initializer_list<Hide> hides)
    {
        ASSERT_TRUE(start());
        // A second tab to switch to and back from.
        ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return app->tabs().all().size() == 2; }));
        ASSERT_TRUE(processStarted(*app->tabs().all().last()));
        XdoTool::key(QStringLiteral("ctrl+Prior"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs));
        DrawerModel& drawer = app->drawer();
        const auto backInMain = [&] { return TestLoop::waitUntil([&] { return main->isActiveWindow(); }, lineWaitMs); };
        const auto shownSession = [&]() -> TermSession* {
            for (const std::shared_ptr<TermSession>& s : app->tabs().all())
                if (s->view() && s->view()->window()->isActiveWindow())
                    return s.get();
            return nullptr;
        };

        const Meanwhile doings[] = {Meanwhile::nothing, Meanwhile::click, Meanwhile::type, Meanwhile::typeReturn};
        const char* hideNames[] = {"the drawer toggled", "a tab switch", "a new tab"};
        const char* doingNames[] = {"nothing", "a click in the terminal", "typing in the terminal",
                                    "a line run in the terminal"};
        for (const Hide hide : hides)
            for (const Meanwhile doing : doings) {
                const bool sameWindow = hide == Hide::drawer;
                // Under a panel's dimmer the terminal takes no click or key; a place the drawer does not
                // hide leaves the keyboard in it, and only a click reaches the terminal.
                if (sameWindow && place.modal && doing != Meanwhile::nothing)
                    continue;
                if (sameWindow && place.outsideDrawer && (doing == Meanwhile::type || doing == Meanwhile::typeReturn))
                    continue;
                SCOPED_TRACE(std::string(place.name) + ", " + hideNames[int(hide)] + ", meanwhile " +
                             doingNames[int(doing)]);
                if (!main->isActiveWindow())
                    XdoTool::run(
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main->winId())});
                ASSERT_TRUE(backInMain());
                const QPointer<QLineEdit> field(place.enter());
                ASSERT_TRUE(TestLoop::waitUntil(place.here, lineWaitMs))
                    << "the place was not reached; the keyboard is on " << focusName();
                if (field)
                    field->clear();
                const qsizetype tabs = app->tabs().all().size();

                // Hidden.
                if (hide == Hide::drawer) {
                    XdoTool::key(chordOf(ShortcutTable::toggleWidgetDrawer));
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return !drawer.isOpen(); }));
                    TestLoop::spin(300);
                } else if (hide == Hide::tabSwitch) {
                    XdoTool::key(QStringLiteral("ctrl+Next"));
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return !main->isActiveWindow(); }, lineWaitMs));
                } else {
                    ASSERT_NE(openByKeys(QStringLiteral("ctrl+shift+t")), nullptr);
                    ASSERT_TRUE(processStarted(*app->tabs().all().last()));
                }
                TermSession* there = nullptr;
                ASSERT_TRUE(TestLoop::waitUntil([&] { return (there = shownSession()) != nullptr; }, lineWaitMs));

                // Meanwhile, in the terminal of the window on show. A tab switched to shows the group's place
                // (a field there too): the user clicks the terminal to type in it.
                if (hide == Hide::tabSwitch && (doing == Meanwhile::type || doing == Meanwhile::typeReturn))
                    XdoTool::click(there->view());
                if (doing == Meanwhile::click) {
                    XdoTool::click(there->view());
                } else if (doing == Meanwhile::type) {
                    const QString mid = QStringLiteral(": ") + word("mid") + QStringLiteral(" ");
                    XdoTool::type(mid);
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return terminalShows(*there, mid.trimmed()); }, lineWaitMs))
                        << "the keyboard is on " << focusName();
                } else if (doing == Meanwhile::typeReturn) {
                    const QString mid = QStringLiteral("true ") + word("mid");
                    XdoTool::type(mid);
                    XdoTool::key(QStringLiteral("Return"));
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return ranIn(*there, mid); }, lineWaitMs))
                        << "the keyboard is on " << focusName();
                }

                // Shown again.
                if (hide == Hide::drawer) {
                    XdoTool::key(chordOf(ShortcutTable::toggleWidgetDrawer));
                    ASSERT_TRUE(TestLoop::waitUntil([&] { return drawer.isOpen(); }));
                    ASSERT_TRUE(settled(slotIn(main, 2)));
                } else {
                    XdoTool::key(QStringLiteral("ctrl+Prior"));
                    ASSERT_TRUE(backInMain());
                }

                // The next line.
                TestLoop::spin(300); // a person's pause before typing on
                const QString next = word("next");
                const QString line = QStringLiteral("echo ") + next;
                XdoTool::type(line);
                // A slot's frame takes no text: what is typed there goes to the shell.
                const bool toTerminal =
                    place.terminal || !field || (doing != Meanwhile::nothing && (sameWindow || !place.modal));
                if (toTerminal) {
                    EXPECT_TRUE(TestLoop::waitUntil([&] { return terminalShows(*session, line); }, lineWaitMs))
                        << "the keyboard is on " << focusName();
                    XdoTool::key(QStringLiteral("Return"));
                    EXPECT_TRUE(TestLoop::waitUntil([&] { return ranIn(*session, next); }, lineWaitMs))
                        << "the keyboard is on " << focusName();
                    if (field) {
                        EXPECT_FALSE(field->text().contains(next)) << "the place got the line";
                    }
                } else {
                    const QPointer<QLineEdit> alive(field);
                    EXPECT_TRUE(TestLoop::waitUntil([&] { return alive && alive->text().contains(next); }, lineWaitMs))
                        << "the field holds \"" << (alive ? alive->text().toStdString() : "(gone)")
                        << "\"; the keyboard is on " << focusName();
                    EXPECT_FALSE(terminalShows(*session, next));
                }
                if (hide == Hide::newTab)
                    while (app->tabs().all().size() > tabs)
                        app->tabs().closeTab(app->tabs().all().last()->id());
                if (HasFatalFailure())
                    return;
                place.leave();
                clearTerminal();
            }
    }

    Place slotField(const char* name, std::function<QLineEdit*()> field)
    {
        return {name,
                [this, field]() -> QLineEdit* {
                    QLineEdit* f = field();
                    if (f)
                        XdoTool::click(f);
                    return f;
                },
                [field] { return field() && field()->hasFocus(); }, [] {}};
    }

    Place theTerminal()
    {
        return {"the terminal",
                [this]() -> QLineEdit* {
                    clearTerminal();
                    return nullptr;
                },
                [this] { return main->terminal()->hasFocus(); },
                [] {},
                false,
                false,
                true};
    }

    Place ircsMessageField()
    {
        return slotField("IRC's message field", [this] { return ircField(); });
    }

    Place groksQuestionField()
    {
        return slotField("Grok's question field", [this] { return grokField(); });
    }

    Place aSlotFocusedByItsChord()
    {
        return {"slot 2 focused by its chord",
                [this]() -> QLineEdit* {
                    XdoTool::key(QStringLiteral("ctrl+shift+F2")); // xdotool names function keys in capitals
                    return nullptr;
                },
                [this] {
                    SlotView* slot = slotIn(main, 1);
                    return slot && slot->hasFocus();
                },
                [this] {
                    SlotView* slot = slotIn(main, 1);
                    if (!slot || !slot->hasFocus())
                        return;
                    XdoTool::key(QStringLiteral("Escape"));
                    TestLoop::waitUntil([&] { return main->terminal()->hasFocus(); }, lineWaitMs);
                }};
    }

    Place thePalettesField()
    {
        return {"the palette's field",
                [this]() -> QLineEdit* {
                    XdoTool::key(chordOf(ShortcutTable::commandPalette));
                    CommandPalette* palette = nullptr;
                    TestLoop::waitUntil([&] { return (palette = shown<CommandPalette>()) != nullptr; });
                    return palette ? palette->field() : nullptr;
                },
                [this] {
                    CommandPalette* palette = shown<CommandPalette>();
                    return palette && palette->field()->hasFocus();
                },
                [this] {
                    XdoTool::key(QStringLiteral("Escape"));
                    TestLoop::waitUntil([&] { return !shown<CommandPalette>(); });
                },
                true};
    }

    Place aSettingsSheetsField()
    {
        return {"a settings sheet's field",
                [this]() -> QLineEdit* {
                    XdoTool::click(slotIn(main, 0)->gearButton());
                    SlotSettingsEditor* sheet = nullptr;
                    TestLoop::waitUntil([&] { return (sheet = shown<SlotSettingsEditor>()) != nullptr; });
                    QLineEdit* field = sheet ? sheet->input(QStringLiteral("nick")) : nullptr;
                    if (field && settled(sheet))
                        XdoTool::click(field);
                    return field;
                },
                [this] {
                    SlotSettingsEditor* sheet = shown<SlotSettingsEditor>();
                    QLineEdit* field = sheet ? sheet->input(QStringLiteral("nick")) : nullptr;
                    return field && field->hasFocus();
                },
                [this] {
                    XdoTool::key(QStringLiteral("Escape"));
                    TestLoop::waitUntil([&] { return !shown<SlotSettingsEditor>(); });
                },
                true};
    }

    Place aTabsRenameField()
    {
        const auto chip = [this]() -> TabChip* {
            for (TabChip* c : main->findChildren<TabChip*>())
                if (c->isVisible() && c->item().id == session->id())
                    return c;
            return nullptr;
        };
        const auto field = [chip]() -> QLineEdit* { return chip() ? chip()->findChild<QLineEdit*>() : nullptr; };
        return {"the tab's rename field",
                [chip, field]() -> QLineEdit* {
                    if (QLineEdit* f = field()) {
                        XdoTool::click(f);
                        return f;
                    }
                    if (!TestLoop::waitUntil([&] { return chip() != nullptr; }) || !settled(chip()))
                        return nullptr;
                    XdoTool::click(chip(), QPoint(TabChip::padLeft + 4, chip()->height() / 2), 2);
                    QLineEdit* f = nullptr;
                    TestLoop::waitUntil([&] { return (f = field()) != nullptr; });
                    return f;
                },
                [field] { return field() && field()->hasFocus(); },
                [this] {
                    app->tabs().setRenamingID(std::nullopt);
                    TestLoop::flush();
                },
                false,
                true};
    }
};

// Each place in two runs, so that each stays short: hidden by the drawer, and by a tab switch or a new tab.
#define USER_PLACE_ROWS(name, place)                                                                                   \
    TEST_F(UserPlaceTable, name##UnderTheDrawer)                                                                       \
    {                                                                                                                  \
        QUORTERM_UNDER_WINDOW_MANAGER(UserPlaceTable, name##UnderTheDrawer)                                            \
        runPlace(place(), {Hide::drawer});                                                                             \
    }                                                                                                                  \
    TEST_F(UserPlaceTable, name##AcrossATabSwitch)                                                                     \
    {                                                                                                                  \
        QUORTERM_UNDER_WINDOW_MANAGER(UserPlaceTable, name##AcrossATabSwitch)                                          \
        runPlace(place(), {Hide::tabSwitch});                                                                          \
    }                                                                                                                  \
    TEST_F(UserPlaceTable, name##BehindANewTab)                                                                        \
    {                                                                                                                  \
        QUORTERM_UNDER_WINDOW_MANAGER(UserPlaceTable, name##BehindANewTab)                                             \
        runPlace(place(), {Hide::newTab});                                                                             \
    }

USER_PLACE_ROWS(TheTerminal, theTerminal)
USER_PLACE_ROWS(IrcsMessageField, ircsMessageField)
USER_PLACE_ROWS(GroksQuestionField, groksQuestionField)
USER_PLACE_ROWS(ASlotFocusedByItsChord, aSlotFocusedByItsChord)
USER_PLACE_ROWS(ThePalettesField, thePalettesField)
USER_PLACE_ROWS(ASettingsSheetsField, aSettingsSheetsField)
// Every window's tab strip edits the name at once: only the drawer hides this place.
TEST_F(UserPlaceTable, ATabsRenameFieldUnderTheDrawer)
{
    QUORTERM_UNDER_WINDOW_MANAGER(UserPlaceTable, ATabsRenameFieldUnderTheDrawer)
    runPlace(aTabsRenameField(), {Hide::drawer});
}

// Half a line typed, a panel opened over the window and closed by Escape, by its button or by a click on
// the dimmer beside it, the rest of the line typed: all of it is in the place the panel was opened from.
TEST_F(UserPlace, APanelClosesBackToThePlaceItWasOpenedFrom)
{
    QUORTERM_UNDER_WINDOW_MANAGER(UserPlace, APanelClosesBackToThePlaceItWasOpenedFrom)
    ASSERT_TRUE(start());
    struct Opener {
        const char* name;
        std::function<QLineEdit*()> field; // none: the terminal
    };
    const Opener openers[] = {
        {"the terminal", [] { return nullptr; }},
        {"IRC's message field", [this] { return ircField(); }},
        {"Grok's question field", [this] { return grokField(); }},
    };
    struct Panel {
        const char* name;
        std::function<bool()> open;
        std::function<void()> close;
    };
    const auto dimmerClick = [this] {
        // The dimmer at the window's left edge, far from the panel in its centre.
        XdoTool::click(main->content(), QPoint(20, main->content()->height() / 2));
    };
    const Panel panels[] = {
        {"the palette, closed by Escape",
         [this] {
             XdoTool::key(chordOf(ShortcutTable::commandPalette));
             return TestLoop::waitUntil([&] { return shown<CommandPalette>() != nullptr; });
         },
         [] { XdoTool::key(QStringLiteral("Escape")); }},
        {"the palette, closed by a click beside it",
         [this] {
             XdoTool::key(chordOf(ShortcutTable::commandPalette));
             return TestLoop::waitUntil([&] { return shown<CommandPalette>() != nullptr; });
         },
         dimmerClick},
        {"a settings sheet, closed by Escape",
         [this] {
             XdoTool::click(slotIn(main, 0)->gearButton());
             return TestLoop::waitUntil([&] { return shown<SlotSettingsEditor>() != nullptr; }) &&
                    settled(shown<SlotSettingsEditor>());
         },
         [] { XdoTool::key(QStringLiteral("Escape")); }},
        {"a settings sheet, closed by its Cancel button",
         [this] {
             XdoTool::click(slotIn(main, 0)->gearButton());
             return TestLoop::waitUntil([&] { return shown<SlotSettingsEditor>() != nullptr; }) &&
                    settled(shown<SlotSettingsEditor>());
         },
         [this] { XdoTool::click(shown<SlotSettingsEditor>()->cancelButton()); }},
        {"the widget picker, closed by Escape",
         [this] {
             XdoTool::click(slotIn(main, 1)->titleButton());
             return TestLoop::waitUntil([&] { return shown<WidgetPicker>() != nullptr; }) &&
                    settled(shown<WidgetPicker>());
         },
         [] { XdoTool::key(QStringLiteral("Escape")); }},
    };
    for (const Opener& opener : openers)
        for (const Panel& panel : panels) {
            SCOPED_TRACE(std::string(opener.name) + ", " + panel.name);
            clearTerminal();
            QLineEdit* field = opener.field();
            const QString first = word("a");
            const QString rest = QStringLiteral(" ") + word("b");
            if (field) {
                XdoTool::click(field);
                ASSERT_TRUE(TestLoop::waitUntil([&] { return field->hasFocus(); }, lineWaitMs));
                field->clear();
                ASSERT_TRUE(typedInto(field, first));
            } else {
                XdoTool::type(QStringLiteral("echo ") + first);
                ASSERT_TRUE(TestLoop::waitUntil([&] { return terminalShows(*session, first); }, lineWaitMs));
            }
            ASSERT_TRUE(panel.open());
            TestLoop::spin(300);
            panel.close();
            ASSERT_TRUE(TestLoop::waitUntil(
                [&] { return !shown<CommandPalette>() && !shown<SlotSettingsEditor>() && !shown<WidgetPicker>(); }));
            TestLoop::spin(300);
            XdoTool::type(rest);
            if (field) {
                EXPECT_TRUE(TestLoop::waitUntil([&] { return field->text() == first + rest; }, lineWaitMs))
                    << "the field holds \"" << field->text().toStdString() << "\"; the keyboard is on " << focusName();
                EXPECT_FALSE(terminalShows(*session, rest.trimmed()));
                field->clear();
            } else {
                XdoTool::key(QStringLiteral("Return"));
                EXPECT_TRUE(TestLoop::waitUntil([&] { return ranIn(*session, first + rest); }, lineWaitMs))
                    << "the keyboard is on " << focusName();
            }
        }
}

// A slot's kind changed while its field holds the keyboard (a kind armed in the library, then a click on
// the slot): the place is gone, and the terminal takes the keyboard, even where the new panel has a field
// of its own; never the slot's frame.
TEST_F(UserPlace, APlaceThatGoesHandsTheKeyboardOn)
{
    QUORTERM_UNDER_WINDOW_MANAGER(UserPlace, APlaceThatGoesHandsTheKeyboardOn)
    ASSERT_TRUE(start());
    DrawerModel& drawer = app->drawer();
    DrawerWindowState& state = main->content()->drawerState();
    struct Case {
        const char* name;
        int slot;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"IRC replaced by a panel without a field", 0, "irc", "matrix"},
        {"Grok replaced by a panel without a field", 2, "grok", "matrix"},
        {"Grok replaced by IRC", 2, "grok", "irc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawer.set(c.slot, *allWidgetRules().find(QString::fromLatin1(c.from)));
        QLineEdit* field = nullptr;
        const QString placeholder = QString::fromLatin1(c.slot == 0 ? "message " : "Ask Grok");
        ASSERT_TRUE(TestLoop::waitUntil(
            [&] {
                field = slotIn(main, c.slot) ? fieldWithPlaceholder(slotIn(main, c.slot), placeholder) : nullptr;
                return field && field->isEnabled();
            },
            60000));
        ASSERT_TRUE(settled(slotIn(main, c.slot)));
        clearTerminal();
        XdoTool::click(field);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return field->hasFocus(); }, lineWaitMs));
        ASSERT_TRUE(typedInto(field, QStringLiteral("half")));

        state.setArmed(*allWidgetRules().find(QString::fromLatin1(c.to)));
        SlotView* slot = slotIn(main, c.slot);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return slot->overlay()->isVisible(); }));
        XdoTool::click(slot);
        ASSERT_TRUE(TestLoop::waitUntil(
            [&] { return drawer.slotList()[c.slot].kind.rawValue() == QString::fromLatin1(c.to); }));
        TestLoop::spin(300);
        const QString next = word("gone");
        XdoTool::type(QStringLiteral("echo ") + next);
        XdoTool::key(QStringLiteral("Return"));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return ranIn(*session, next); }, lineWaitMs))
            << "the keyboard is on " << focusName();
        EXPECT_EQ(state.keyFocusSlot(), std::nullopt);
    }
}
