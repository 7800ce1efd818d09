/*
 * Exercises the command palette against real models: the full list of entries, filtering by query,
 * moving the selection and running an entry. The fixture wires the models and six recording
 * callbacks into one environment, from which the entry list is built anew for each lookup, so
 * titles reflect the state at that moment. Entries are found by their visible title, which doubles
 * as their id, so a change of wording breaks lookups as well as comparisons. Entries that move
 * focus or open settings take effect only after the palette has closed, so those tests wait on the
 * event loop.
 */
#include "core/app/PaletteCommands.h"

#include "core/app/ShortcutTable.h"
#include "core/drawer/ClockStyle.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/term/SessionLog.h"
#include "core/term/ShellSetup.h"
#include "core/theme/PromptStyle.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "support/TestLoop.h"
#include "support/TestSessionLog.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Registered during static initialisation, because the environment has to be known before the
// tests start. GoogleTest takes ownership of the pointer, and nothing here reads it.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QGuiApplication>);

// Members are built from top to bottom, and later ones are constructed from earlier ones, so their
// order must stay. Destruction runs in reverse, which removes the temporary directory last. Each
// test gets a fresh fixture and with it a settings path of its own.
struct Palette : ::testing::Test {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ThemeCatalog catalog;
    ThemeStore themes{defaults, catalog};
    DrawerModel drawer{defaults, allWidgetRules()};
    DrawerWindowState window{drawer};
    TestSessionLog log{defaults};
    ShellSetup shell{defaults};
    QStringList terminal; // the terminal actions that ran
    // The callbacks capture this and append one word each, so a test can read from the terminal
    // list which actions ran and in what order.
    PaletteCommands::Env env{window,
                             themes,
                             log.log,
                             shell,
                             [this] { terminal << "previous"; },
                             [this] { terminal << "next"; },
                             [this] { terminal << "copy"; },
                             [this] { terminal << "help"; },
                             [this] { terminal << "clear"; },
                             [this] { terminal << "refocus"; }};

    // Slot 2 holds the radar widget, which the queries for "slot 2" rely on. Models count slots
    // from 0, so it is index 1 there.
    void SetUp() override { drawer.setSlotList({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"radar"))}); }

    // Builds the entries again on every call, so a test can change a model and query at once to
    // see the new titles.
    QStringList ids(const QString& query) const
    {
        QStringList out;
        for (const PaletteCommands::Cmd& cmd : PaletteCommands::results(PaletteCommands::all(env), query))
            out << cmd.id;
        return out;
    }
    // Needs the complete title, including marks such as "✓ current". If nothing matches, the test
    // is marked as failed but continues with a default entry.
    PaletteCommands::Cmd entry(const QString& id) const
    {
        for (const PaletteCommands::Cmd& cmd : PaletteCommands::all(env))
            if (cmd.id == id)
                return cmd;
        ADD_FAILURE() << "no entry " << id.toStdString();
        return {};
    }
};

} // namespace

TEST_F(Palette, EmptyQueryListsEverythingInOrder)
{
    const QList<PaletteCommands::Cmd> all = PaletteCommands::all(env);
    const qsizetype kinds = qsizetype(allWidgetKinds().size());
    // Counts slots, not kinds: each slot whose widget has settings adds one entry, so changing the
    // slots in SetUp changes the total.
    int withSettings = 0;
    for (const WidgetSlot& slot : drawer.slotList())
        withSettings += drawer.rules().settings(slot.kind).isEmpty() ? 0 : 1;
    const qsizetype prompts = 2 + qsizetype(PromptStyle::allCases().size());
    // The total grows with the widget kinds (twice each), the prompt styles and the themes, so
    // those may be extended freely. The literal numbers stand for entries that don't depend on
    // these lists and must follow when such an entry is added or removed.
    EXPECT_EQ(all.size(), 2 * kinds + 18 + 2 + prompts + withSettings + catalog.all().size());
    EXPECT_EQ(all.front().id, "Set slot 1 to " + kindRules(allWidgetKinds().front()).capitalizedTitle());
    EXPECT_EQ(ids(QString()).size(), all.size());
    // A query of spaces holds no tokens and filters nothing.
    EXPECT_EQ(ids(QStringLiteral("   ")).size(), all.size());
}

TEST_F(Palette, TokensMatchInAnyOrderIgnoringCase)
{
    const QStringList found = ids(QStringLiteral("slot 2 radar"));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.front(), "Set slot 2 to Radar Sweep");
    EXPECT_TRUE(found.contains("Focus slot 2 (Radar Sweep)  " + ShortcutTable::text(ShortcutTable::focusSlot(2))));
    // Checks every hit, not just the first: a row that lacks one of the three tokens must not
    // appear.
    for (const QString& id : found)
        for (const char* token : {"slot", "2", "radar"})
            EXPECT_TRUE(id.toLower().contains(token)) << id.toStdString();
    // The other order, the capitals and the double space must give the same rows in the same
    // sequence.
    EXPECT_EQ(ids(QStringLiteral("RADAR  2 Slot")), found);
    EXPECT_TRUE(ids(QStringLiteral("no such thing anywhere")).isEmpty());
}

TEST_F(Palette, SelectionStaysWithinTheResults)
{
    struct Case {
        int sel;
        qsizetype count;
        int down, up;
    };
    // Moving down stops at the last row and up stops at 0: from 4 of 5 rows, down stays at 4 and
    // up gives 3. With no rows down gives -1, the value for no selection, while up still gives 0.
    for (const Case& c : std::vector<Case>{{0, 5, 1, 0}, {4, 5, 4, 3}, {0, 0, -1, 0}, {-1, 0, -1, 0}, {0, 1, 0, 0}}) {
        EXPECT_EQ(PaletteCommands::down(c.sel, c.count), c.down) << c.sel << "/" << c.count;
        EXPECT_EQ(PaletteCommands::up(c.sel), c.up) << c.sel;
    }
    int closed = 0;
    const auto close = [&] { ++closed; };
    EXPECT_FALSE(PaletteCommands::run({}, 0, close));
    EXPECT_FALSE(PaletteCommands::run(PaletteCommands::all(env), -1, close));
    EXPECT_EQ(closed, 0) << "nothing selectable: the palette stays open";
}

TEST_F(Palette, TitlesFollowTheModelsAndEntriesFlipThem)
{
    // The before title is the one shown in the starting state and after the one shown once
    // flipped. The state function reads the model itself, so the test doesn't rely on titles
    // alone.
    struct Case {
        QString before, after;
        std::function<bool()> state;
    };
    const std::vector<Case> cases{
        {"Hide widget drawer", "Show widget drawer", [&] { return drawer.isOpen(); }},
        {"Shuffle: turn on", "Shuffle: turn off", [&] { return drawer.shuffle(); }},
        {"Clock: switch to 24-hour", "Clock: switch to 12-hour", [&] { return ClockStyle::is24h(defaults); }},
        {"Shell integration: turn off (next launch)", "Shell integration: turn on (next launch)",
         [&] { return shell.integrationEnabled(); }},
        {"Hack Mode Panic: all slots Busy Mode", "Hack Mode Panic: restore widgets", [&] { return drawer.panicOn(); }},
    };
    // Fixes the starting state of the clock row, whose first title offers the 24-hour clock.
    defaults.set(ClockStyle::key, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        const bool was = c.state();
        int closed = 0;
        const QList<PaletteCommands::Cmd> found = PaletteCommands::results(PaletteCommands::all(env), c.before);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.front().id, c.before); // the whole title, not only a row that contains it
        ASSERT_TRUE(PaletteCommands::run(found, 0, [&] { ++closed; }));
        EXPECT_EQ(closed, 1);
        EXPECT_NE(c.state(), was);
        EXPECT_EQ(ids(c.after).size(), 1);
        // Runs the flipped entry directly, without the palette's close step, and so puts the model
        // back to where it began.
        entry(c.after).run();
        EXPECT_EQ(c.state(), was);
    }
}

TEST_F(Palette, TerminalEntriesRunTheSharedActions)
{
    // Each title serves as the query and the first hit is run, with an empty function for close.
    // The list compared below proves that each action ran once and in this order.
    for (const char* id :
         {"Jump to previous prompt", "Jump to next prompt", "Copy last command output",
          "quor CLI help (theme, widget, hack, drawer, snap, clear)", "Clear terminal", "Focus terminal / main window"})
        PaletteCommands::run(PaletteCommands::results(PaletteCommands::all(env), QString::fromUtf8(id)), 0, {});
    EXPECT_EQ(terminal, QStringList({"previous", "next", "copy", "help", "clear", "refocus"}));
    // The chord is appended to the title, so the bare title still finds the entry.
    EXPECT_TRUE(ids(QStringLiteral("Jump to previous prompt"))
                    .front()
                    .endsWith(ShortcutTable::text(ShortcutTable::previousPrompt)));
}

TEST_F(Palette, FocusAndSettingsEntriesActAfterThePaletteClosed)
{
    window.setKeyFocusSlot(std::nullopt);
    window.setPaletteOpen(true);
    const QList<PaletteCommands::Cmd> found = PaletteCommands::results(PaletteCommands::all(env), "focus slot 2");
    ASSERT_EQ(found.size(), 1);
    // Starts at -1, which is neither an empty focus nor a slot, so the check below also proves
    // that the close callback ran.
    std::optional<int> focusAtClose = -1;
    PaletteCommands::run(found, 0, [&] {
        focusAtClose = window.keyFocusSlot();
        window.closePanels();
    });
    EXPECT_EQ(focusAtClose, std::nullopt) << "not before close";
    // The focus arrives through the event loop after run() has returned, hence the wait instead of
    // a direct check.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return window.keyFocusSlot() == 1; }));

    if (!drawer.rules().settings(WidgetKind(u"radar")).isEmpty()) {
        PaletteCommands::run(PaletteCommands::results(PaletteCommands::all(env), "settings for slot 2"), 0,
                             [&] { window.closePanels(); });
        ASSERT_TRUE(TestLoop::waitUntil([&] { return window.settingsSlot() == 1; }));
        EXPECT_FALSE(window.paletteOpen());
    }
    const QList<PaletteCommands::Cmd> keys = PaletteCommands::results(PaletteCommands::all(env), "slot keys");
    ASSERT_EQ(keys.size(), 1);
    int closed = 0;
    EXPECT_TRUE(PaletteCommands::run(keys, 0, [&] { ++closed; }));
    EXPECT_EQ(closed, 1);
}

TEST_F(Palette, CurrentPromptStyleAndActiveModifiedThemeAreMarked)
{
    defaults.set(QStringLiteral("promptStyle"), QStringLiteral("keep"));
    // The mark is part of the title, so this exact lookup checks it too. The Auto entry is found
    // without one, which shows that it is not marked.
    const PaletteCommands::Cmd keep = entry("Prompt style: Built-in (my own prompt)  ✓ current");
    EXPECT_TRUE(keep.active);
    EXPECT_EQ(keep.icon, "checkmark.circle.fill");
    EXPECT_FALSE(entry("Prompt style: Auto").active);
    EXPECT_EQ(entry("Prompt style: Auto").icon, "text.cursor");

    // Copies, not references, so these values stay as they were when the catalog's overrides
    // change below.
    const CyberTheme first = catalog.builtIns().front();
    CyberTheme edited = first;
    edited.glow += 0.1;
    const QHash<QString, CyberTheme> saved = catalog.overrides();
    catalog.setOverrides({{first.id, edited}});
    themes.setThemeID(first.id);
    const PaletteCommands::Cmd theme = entry("Theme: " + first.name + "  ● modified  ✓ ACTIVE");
    EXPECT_TRUE(theme.active);
    EXPECT_EQ(theme.icon, "checkmark.circle.fill");
    catalog.setOverrides(saved);

    const CyberTheme second = catalog.builtIns().at(1);
    // The plain title matches only while this theme is neither modified nor active; running the
    // entry must select it.
    entry("Theme: " + second.name).run();
    EXPECT_EQ(themes.themeID(), second.id);
}
