/*
 * Pins the content and structure of the help book: which sections it holds and in what order, how
 * their blocks become plain text, and that the chords it shows agree with the shortcut table. Many
 * checks read the plain text, either of one section or of the whole book, so they also cover lines
 * composed from the theme and prompt style lists. Passages and table sizes are quoted literally,
 * so a change to a quoted part of the book needs the same change here. One test covers the
 * selection model, which holds an optional section id and signals when it changes.
 */
#include "core/app/HelpBook.h"

#include "core/app/HelpNav.h"
#include "core/app/ShortcutTable.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Keeps the order of the book, so comparing the result with a list checks order as well as
// membership.
std::vector<QString> ids()
{
    std::vector<QString> out;
    for (const HelpSection& s : HelpBook::sections())
        out.push_back(s.id);
    return out;
}

} // namespace

TEST(HelpBook, HasNineSectionsInBookOrder)
{
    const std::vector<QString> expected{"whats-new", "shortcuts", "tabs",        "themes", "prompts",
                                        "widgets",   "favorites", "performance", "shell"};
    EXPECT_EQ(ids(), expected);
    // Titles are matched to sections by index, so this list has to keep the order of the ids above
    // and grow with them; at() needs an index inside the list.
    const QStringList titles{"What's New", "Keyboard Shortcuts", "Tabs",
                             "Themes",     "Prompt Styles",      "New Widgets",
                             "Favorites",  "Performance Mods",   "Shell Commands"};
    for (size_t i = 0; i < HelpBook::sections().size(); ++i) {
        EXPECT_EQ(HelpBook::sections()[i].title, titles.at(qsizetype(i)));
        EXPECT_FALSE(HelpBook::sections()[i].symbol.isEmpty());
        EXPECT_FALSE(HelpBook::sections()[i].blocks.empty());
    }
    // Compares addresses, not contents: two calls must return a reference to the same list. The
    // loop above relies on that too, since it calls sections() anew for each access.
    EXPECT_EQ(&HelpBook::sections(), &HelpBook::sections()) << "built once";
}

TEST(HelpBook, FindsASectionByItsExactId)
{
    // An empty title means that the lookup must find nothing. The rows show that case and a
    // trailing space both count: "shell" is found, "Shell" and "shell " are not.
    struct Case {
        const char* id;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"shell", QStringLiteral("Shell Commands")},
        {"Shell", std::nullopt},
        {"whats-new", QStringLiteral("What's New")},
        {"tabs", QStringLiteral("Tabs")},
        {"", std::nullopt},
        {"shell ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<HelpSection> found = HelpBook::section(QString::fromUtf8(c.id));
        // Stops the test on a mismatch, so that a section found by mistake never leads to reading
        // an empty title below.
        ASSERT_EQ(found.has_value(), c.title.has_value());
        if (found) {
            EXPECT_EQ(found->title, *c.title);
        }
    }
    EXPECT_TRUE(HelpBook::section(HelpBook::shortcutsID));
}

TEST(HelpBook, ShortcutsPlainTextStartsWithTitleHeadingAndFirstChord)
{
    const QStringList lines = HelpBook::section(HelpBook::shortcutsID)->plainText().split('\n');
    // Guards the three index accesses that follow.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Keyboard Shortcuts");
    EXPECT_EQ(lines[1], "Tabs and windows");
    EXPECT_EQ(lines[2], HelpBook::tabShortcuts()[0].keys + " " + HelpBook::tabShortcuts()[0].action);
    // The line above only proves that text and table agree; this literal also fixes what they say,
    // so a wrong entry in the table cannot slip through by being repeated in the text.
    EXPECT_EQ(lines[2], "Ctrl+Shift+T New tab (opens in the current tab's folder)");
    EXPECT_FALSE(HelpBook::allText().endsWith('\n'));
}

TEST(HelpBook, PlainTextJoinsEveryKindOfBlock)
{
    // A section built by hand with one block of each kind used here, so the expected text doesn't
    // depend on the book. Bullets and shortcut rows take one line each, keys and action are joined
    // by a space, and the markdown marks stay in the text unread.
    const HelpSection s{"x",
                        "Title",
                        "star",
                        {HelpSection::Text{"a **b**"}, HelpSection::Bullets{{"one", "two"}},
                         HelpSection::Shortcuts{{{"K1", "does *x*"}, {"K2", "y"}}}, HelpSection::Heading{"H"}}};
    EXPECT_EQ(s.plainText(), "Title\na **b**\none\ntwo\nK1 does *x*\nK2 y\nH");
    // Without blocks only the title remains, with no newline after it.
    EXPECT_EQ(HelpSection({"x", "Only", "star", {}}).plainText(), "Only");

    QStringList all;
    for (const HelpSection& each : HelpBook::sections())
        all << each.plainText();
    EXPECT_EQ(HelpBook::allText(), all.join('\n'));
}

TEST(HelpBook, TablesAndComposedItems)
{
    EXPECT_EQ(HelpBook::tabShortcuts().size(), 10u);
    // Copy and paste and the scrollback's ends (the terminal's own chords) are listed too.
    EXPECT_EQ(HelpBook::otherShortcuts().size(), 21u);
    EXPECT_EQ(HelpBook::otherShortcuts().front().keys, QStringLiteral("Ctrl+Shift+C / Ctrl+Shift+V"));
    // The sizes are asserted before front() and back() are called, which need lists that aren't
    // empty.
    ASSERT_EQ(HelpBook::newThemes().size(), 20);
    ASSERT_EQ(HelpBook::newPromptStyles().size(), 8u);
    EXPECT_EQ(HelpBook::newThemes().front(), "Kabukicho Rain");
    EXPECT_EQ(HelpBook::newThemes().back(), "Coolant Leak");

    const QString text = HelpBook::allText();
    EXPECT_TRUE(text.contains("**20 themes** among the 40: Kabukicho Rain, Afterhours Ramen, "));
    EXPECT_TRUE(text.contains("Neural Bloom, Coolant Leak.\n"));
    EXPECT_TRUE(
        text.contains("**8 prompt styles** among the 20: L Twin Rail, M Uplink HUD, N Exit Siren, O Packet Hop, "
                      "P Chrono Strip, Q Black Box, R Datastream Tags, S Synth Banner.\n"));
    // The newlines on both sides make this match a complete line, so T1 and T20 must be the
    // numbers given to the first and the last new theme.
    EXPECT_TRUE(text.contains("\n**T1** Kabukicho Rain\n"));
    EXPECT_TRUE(text.contains("\n**T20** Coolant Leak\n"));
    EXPECT_TRUE(text.contains("\n**P1 · L Twin Rail**: two rails: path and git branch with a dirty dot, "
                              "ahead/behind arrows\n"));
    EXPECT_TRUE(text.contains("\n**P8 · S Synth Banner**: solid colour blocks\n"));
    EXPECT_TRUE(text.contains("Names are trimmed and limited to 40 characters."));
    EXPECT_TRUE(text.contains("\n" + HelpBook::toolchainLine()));
    EXPECT_TRUE(text.contains("\nquor snap [file.png] Save a window snapshot\n"));
    EXPECT_TRUE(text.endsWith("Over SSH the remote shell has no QuorTerm session token, so these commands are "
                              "ignored there."));
}

TEST(HelpBook, SpeaksOfThisDesktopOnly)
{
    const QString text = HelpBook::allText();
    for (const char* foreign :
         {"⌘", "⌥", "⌃", "macOS", "Mac ", "Apple", "Finder", "Keychain", "Dock", "System Settings"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(foreign))) << foreign;
}

TEST(HelpBook, NoChordMeansTwoThings)
{
    // Shared by both tables, so a chord that stands once in each of them fails just like one
    // repeated within a table.
    QSet<QString> seen;
    for (const auto* table : {&HelpBook::tabShortcuts(), &HelpBook::otherShortcuts()}) {
        for (const HelpSection::Shortcut& row : *table) {
            // One row can hold several chords: "Ctrl+Shift+C / Ctrl+Shift+V" yields two. The
            // spaces belong to the separators, so a slash or "or" inside a word doesn't split.
            for (QString chord : row.keys.split(QRegularExpression(" / | or | … "))) {
                chord = chord.trimmed();
                if (!chord.contains('+'))
                    continue; // mouse gestures
                EXPECT_FALSE(seen.contains(chord)) << chord.toStdString();
                seen.insert(chord);
                // a bare Ctrl+letter belongs to the shell
                EXPECT_FALSE(QRegularExpression("^Ctrl\\+[A-Z]$").match(chord).hasMatch()) << chord.toStdString();
            }
        }
    }
}

TEST(HelpNav, StartsAtWhatsNewAndTellsOfChanges)
{
    HelpNav nav;
    EXPECT_EQ(nav.selected(), HelpBook::whatsNewID);
    QSignalSpy spy(&nav, &HelpNav::selectedChanged);
    nav.setSelected(QStringLiteral("shell"));
    // Setting the same value again must not signal, which is why the count below is 1 after two
    // calls.
    nav.setSelected(QStringLiteral("shell"));
    EXPECT_EQ(spy.count(), 1);
    // Clearing the selection is a change like any other and raises the count to 2.
    nav.setSelected(std::nullopt);
    EXPECT_EQ(nav.selected(), std::nullopt);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(HelpNav().selected(), HelpBook::whatsNewID); // every new one starts there again
}

TEST(HelpBook, ChordTextsAreTheTablesOwn)
{
    const QString text = HelpBook::section(HelpBook::shortcutsID)->plainText();
    for (const ShortcutTable::Entry& entry : ShortcutTable::entries()) {
        // Only both ends of the range are looked up in the text. "Select Last Tab" lacks this
        // prefix and is therefore still checked.
        if (entry.command.startsWith("Select Tab ") && entry.command != "Select Tab 1" &&
            entry.command != "Select Tab 8")
            continue; // shown as a range
        // Slots work the same way: the commands for slots 1 and 5 go on to the check, and one such
        // as "Focus Slot 3" is skipped.
        if (entry.command.startsWith("Focus Slot ") || entry.command.startsWith("Switch Slot "))
            if (!entry.command.contains('1') && !entry.command.contains('5'))
                continue;
        EXPECT_TRUE(text.contains(ShortcutTable::text(entry.command))) << entry.command.toStdString();
    }
}

TEST(HelpBook, AnnouncesNoVersionThisProgramNeverHad)
{
    // Finds two or three numbers joined by dots. The optional third part is captured with the
    // rest, so "1.2.3" is reported whole.
    const QRegularExpression version(QStringLiteral("\\b[0-9]+\\.[0-9]+(\\.[0-9]+)?\\b"));
    for (const HelpSection& section : HelpBook::sections()) {
        EXPECT_FALSE(version.match(section.title).hasMatch()) << section.title.toStdString();
        const QString text = section.plainText();
        for (QRegularExpressionMatchIterator it = version.globalMatch(text); it.hasNext();) {
            const QString found = it.next().captured();
            // Version numbers of the tools the program is built with are allowed; its own are not.
            EXPECT_FALSE(found.startsWith(QStringLiteral("1.")))
                << section.id.toStdString() << ": " << found.toStdString();
        }
    }
}
