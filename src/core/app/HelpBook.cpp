/*
 * Builds the help book as data: an ordered list of sections, each with an id, a title and blocks
 * of text, bullets, headings and shortcut rows. The section builders take chord texts, theme names
 * and prompt styles from shared tables, and sections() calls them on its first use and keeps the
 * result. section() and allText() read that kept list, so a chord that changes later does not
 * reach it. The two shortcut tables can also be asked for on their own and give the same rows as
 * the help page.
 */
#include "core/app/HelpBook.h"

#include "core/app/ShortcutTable.h"
#include "core/term/TabSwitch.h"

#include <QtGlobal>

namespace HelpBook {

namespace {

using Block = HelpSection::Block;
using Text = HelpSection::Text;
using Bullets = HelpSection::Bullets;
using Shortcuts = HelpSection::Shortcuts;
using Heading = HelpSection::Heading;

// Decodes the literal as UTF-8, since the texts hold signs such as the ellipsis and the menu arrow
// that Latin-1 does not have. Adjacent literals are joined by the compiler before the call, so
// each piece must carry its own blank at the seam, or two words run together.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Every chord text comes from the one table, so the help and the menus cannot disagree.
QString key(const QString& command)
{
    return ShortcutTable::text(command);
}

// Fits a single command's chord. Where a range or a pair of chords stands in bold, as with
// tabRange(), the text writes the asterisks itself.
QString bold(const QString& command)
{
    return QStringLiteral("**") + key(command) + QStringLiteral("**");
}

// Digits count from 1 and the titles from 0, so digit 1 reads entry 0 and digit 9 reads entry 8.
// Nothing checks the range; callers here pass 1, 8 or 9. The menu title doubles as the command
// name that key() looks up.
QString tabDigit(int digit)
{
    return key(TabSwitch::menuTitles()[digit - 1]);
}

QString tabRange() // "Ctrl+F1 … Ctrl+F8"
{
    // Stops at 8 because the ninth chord goes to the last tab, not to tab 9, and is described on
    // its own.
    return tabDigit(1) + s(" … ") + tabDigit(8);
}

QString stepTabs() // "Ctrl+PgDown / Ctrl+PgUp"
{
    return key(ShortcutTable::nextTab) + s(" / ") + key(ShortcutTable::previousTab);
}

// Chords, theme names, style names and the build line are looked up; the rest is written out here.
// That includes the counts in "20 themes" and "8 prompt styles", so adding an entry to newThemes()
// or newPromptStyles() means changing the number as well.
HelpSection whatsNew()
{
    // Entries read as letter and name, for example "L Twin Rail"; the blurbs are left to
    // prompts().
    QStringList styles;
    for (const PromptStyleEntry& e : newPromptStyles())
        styles << e.letter + QLatin1Char(' ') + e.name;
    // Where a chord falls inside bold text, the asterisks that open it end one piece and those
    // that close it start the next, as around tabRange() and stepTabs(). Editing one piece without
    // its neighbour would leave the bold unbalanced. The last block puts a blank before "Requires"
    // because toolchainLine() ends with its full stop.
    return {
        whatsNewID,
        s("What's New"),
        s("sparkles"),
        {
            Text{s("**Built for real work, but with flair.** Each item links to its own help page in the sidebar.")},
            Heading{s("Widgets")},
            Bullets{{
                s("**Glitch Face** — speaks from a larger built-in list, about 100 more short cyberpunk lines; "
                  "same bubble rules; a slot's own message list (⚙ ▸ Messages) still replaces the built-ins."),
                s("**Glitch Pet** — a tiny ASCII critter in the drawer that reacts to CPU load and idle time "
                  "(calm / happy / stressed / asleep); you can rename it (default **RABBIT**); no network."),
                s("**Cipher Drop** — rotating one-line cypherpunk fortunes from an offline pack; **Copy** (or a "
                  "click on the line) copies, **Next** skips ahead; no feeds, no network."),
                s("**Beat Grid** — a tiny 4×4 step sequencer on a BPM metronome that can pulse with the "
                  "system-audio peak through the **shared** Now Playing EQ tap (never a second tap); metronome "
                  "only when audio is off or the tap hears nothing."),
                s("**Choombas Online** — a spoof buddy list of fictional demo decks that flicker online/offline; "
                  "clearly labelled fiction; no real contacts, no network."),
                s("**IRC** — TLS by default, one network, a few channels, PRIVMSG/notices, reconnect, detach; the "
                  "server or NickServ password in the keyring per host, never sent in plain text unless allowed; "
                  "no DCC or scripts."),
            }},
            Heading{s("Tabs, themes and prompts")},
            Bullets{{
                s("**Tabs with their own shell.** ") + key(ShortcutTable::newTab) +
                    s(" opens a tab in the same folder, ") + key(ShortcutTable::newWindow) +
                    s(" a new window. Every tab keeps its own shell, history of marks, folder and title."),
                s("**Themed tab bar**: outlined tabs, close buttons and a **New Tab** button follow the theme; it "
                  "shows when a window has two or more tabs, and **Settings ▸ Tabs ▸ Always show tab bar** keeps "
                  "it with a single tab."),
                s("**Rename tabs**: double-click a tab, right-click ▸ **Rename Tab…**, or run `tabname NAME` in "
                  "the shell; **Reset Tab Name** (or `tabname` on its own) goes back to the automatic title."),
                s("**Tab titles** show the folder you're in (\"zsh ~\" at home) or the title your shell sets."),
                QStringLiteral("**") + tabRange() + s("** jump to a tab, **") + tabDigit(9) +
                    s("** to the last one; **") + stepTabs() + s("** step through them."),
                s("**20 themes** among the 40: ") + newThemes().join(QStringLiteral(", ")) + QLatin1Char('.'),
                s("**8 prompt styles** among the 20: ") + styles.join(QStringLiteral(", ")) + QLatin1Char('.'),
                s("**Favorites** ✦ for themes and prompt styles, listed first everywhere."),
                s("**Thermal & Power** (W8), **Command Ledger** (W9; Memory only — passwords hidden as ••••), "
                  "**Night City Wire** (W10)."),
                s("**Settings ▸ Performance Mods ▸ Idle-Zero Mode** (F1, on by default)."),
            }},
            Text{toolchainLine() + s(" Requires a 64-bit Linux desktop (X11 or Wayland) with Qt 6.4 or later.")},
        }};
}

HelpSection shortcuts()
{
    // The sequence ESC [1;5P is fixed text beside a chord that comes from the table. It is what
    // xterm sends for Ctrl+F1: the 5 is 1 plus 4 for Ctrl, and the P stands for F1. If the first
    // tab's chord changes, the sequence has to change with it.
    return {shortcutsID,
            s("Keyboard Shortcuts"),
            s("keyboard"),
            {
                Heading{s("Tabs and windows")},
                Shortcuts{tabShortcuts()},
                Text{s("Window menu: **Merge All Windows** turns every window into tabs of one window; **Move Tab to "
                       "New Window** does the opposite; **Show/Hide Tab Bar** flips *Always show tab bar*.")},
                Heading{s("Terminal, drawer and app")},
                Shortcuts{otherShortcuts()},
                Heading{s("About ") + tabDigit(1) + s(" … ") + tabDigit(9)},
                Text{s("QuorTerm takes ") + tabDigit(1) + s(" … ") + tabDigit(9) +
                     s(" only when the window has more than one tab and that tab exists (") + tabDigit(9) +
                     s(" always means the last tab); otherwise the key goes to the program in the terminal "
                       "as xterm sends it (") +
                     tabDigit(1) +
                     s(" sends ESC [1;5P), so a program that reads these keys gets them in a window "
                       "with one tab. When your desktop binds ") +
                     tabDigit(1) + s(" … ") + tabDigit(9) +
                     s(" itself "
                       "(for example to switch workspaces, set in your desktop's keyboard settings), the desktop takes "
                       "the key first.")},
            }};
}

// Tells in full what whatsNew() sums up, such as renaming, the tabname command and the setting
// that keeps the bar visible. A change in that behaviour touches both pages, and for tabname also
// shell().
HelpSection tabs()
{
    // The limit of 40 characters is a number written in this text, not read from the code that
    // limits a name, so it must be kept equal by hand. In the printf example the backslashes are
    // doubled so that the reader sees \e and \a as they are typed; printf turns them into ESC and
    // BEL.
    return {
        tabsID,
        s("Tabs"),
        s("rectangle.stack"),
        {
            Text{s("Each tab is a separate shell session: its own folder, scrollback, command marks, Command "
                   "Ledger and title. Theme, font, widgets and settings are shared by the whole app.")},
            Heading{s("Open, switch and close")},
            Bullets{{
                bold(ShortcutTable::newTab) +
                    s(" or the **New Tab** button opens a tab in the current tab's folder. ") +
                    bold(ShortcutTable::newWindow) + s(" opens a new window."),
                s("Click a tab to show it. ") + bold(ShortcutTable::nextTab) + s(" / ") +
                    bold(ShortcutTable::previousTab) + s(" step through the tabs, **") + tabRange() +
                    s("** jump to one, **") + tabDigit(9) + s("** goes to the last."),
                bold(ShortcutTable::closeTab) +
                    s(" or a tab's **×** closes it and ends its shell and whatever runs in it; closing the main "
                      "window only hides it, and ") +
                    bold(ShortcutTable::mainWindow) + s(" or starting QuorTerm again brings it back with its shell."),
                s("**Window ▸ Merge All Windows** collects every window as tabs of one window; **Move Tab to New "
                  "Window** splits one off."),
            }},
            Heading{s("Tab names")},
            Bullets{{
                s("By default a tab shows the title the shell sets, else the folder (\"zsh ~\" at home), else the "
                  "shell's name, and follows you as you `cd`."),
                s("**Rename**: double-click the tab, or right-click ▸ **Rename Tab…**. Type the name and press "
                  "Return (Esc cancels)."),
                s("**From the shell**: `tabname build server` names the current tab; `tabname` on its own resets "
                  "it."),
                s("A name you set stays until you choose **Reset Tab Name** (or run `tabname`), even if programs "
                  "change the title."),
                s("The standard title sequence works too: `printf '\\e]2;NAME\\a'` sets the automatic title; the "
                  "prompt may set it again at the next prompt, and a name you set by hand wins over it."),
                s("Names are trimmed and limited to ") + QString::number(40) + s(" characters."),
            }},
            Heading{s("Tab bar")},
            Text{s("The tab bar uses the theme's colours and shows when a window has two or more tabs; "
                   "**Settings ▸ Tabs ▸ Always show tab bar** (or Window ▸ Show/Hide Tab Bar) keeps it visible "
                   "all the time.")},
        }};
}

HelpSection themes()
{
    QStringList items;
    const QStringList& names = newThemes();
    // The number is the position counted from 1: entry 0 becomes "T1 Kabukicho Rain" and entry 19
    // becomes "T20 Coolant Leak". A theme inserted in the middle renumbers those after it.
    for (qsizetype i = 0; i < names.size(); ++i)
        items << s("**T") + QString::number(i + 1) + s("** ") + names.at(i);
    return {s("themes"),
            s("Themes"),
            s("paintpalette"),
            {
                Text{s("Pick a theme from the **Theme** menu, the **Theme** button in the status bar, **Settings ▸ "
                       "Themes**, or `quor theme <name>` in the shell. The prompt colours follow the theme.")},
                Heading{s("Newer additions")},
                Bullets{items},
                Text{s("All new themes keep text and status colours readable on their dark background.")},
            }};
}

HelpSection prompts()
{
    QStringList items;
    const auto& styles = newPromptStyles();
    // Entry 0 gives "P1 · L Twin Rail" in bold, then a colon and its blurb. The number is the
    // place in the list, while the letter belongs to the style and is what the shell command
    // takes, so a new order changes only the numbers. Entry 4 shows the difference: in "P5 · P
    // Chrono Strip" the first P goes with the number and the second is the style's letter.
    for (size_t i = 0; i < styles.size(); ++i)
        items << s("**P") + QString::number(i + 1) + s(" · ") + styles[i].letter + QLatin1Char(' ') + styles[i].name +
                     s("**: ") + styles[i].blurb;
    return {s("prompts"),
            s("Prompt Styles"),
            s("chevron.left.forwardslash.chevron.right"),
            {
                Text{s("With **Shell ▸ Cyberpunk Prompt** on, choose a style from **Shell ▸ Prompt Style**, the "
                       "**Shell** button, **Settings ▸ Prompt Styles** or `quor prompt <letter>`. QuorTerm draws the "
                       "prompt inside its own shells only; your ~/.zshrc, Powerlevel10k setup and shell history are "
                       "never changed.")},
                Heading{s("Newer additions")},
                Bullets{items},
                Text{s("Uplink HUD and Packet Hop show only the first part of your network address (for example "
                       "192.•.•.•).")},
            }};
}

// Just two values are looked up here, the chords for opening the drawer and for picking a widget.
// Limits and defaults, such as 20 commands, 8 feeds, 15–240 minutes or 5 channels, are words in
// the text, so a change to a widget's own limits has to be carried over by hand.
HelpSection widgets()
{
    // whatsNew() has a shorter entry for each of these widgets and repeats some facts, such as the
    // pet's default name RABBIT and the 4×4 grid, so the two pages have to be kept in agreement.
    return {s("widgets"),
            s("New Widgets"),
            s("square.grid.2x2"),
            {
                Text{s("Open the widget drawer (") + key(ShortcutTable::toggleDrawer) +
                     s(") and pick a widget for a slot (") + key(ShortcutTable::switchFocusedWidget) + s(").")},
                Heading{s("W8 · Thermal & Power")},
                Text{s("Thermal pressure, battery level and charging state, power draw in watts and the power-saver "
                       "profile, refreshed every few seconds, from the power and thermal information Linux publishes "
                       "to every user, without root rights or extra tools.")},
                Heading{s("W9 · Command Ledger")},
                Text{s("The last 20 commands of the current tab with exit status and duration, the slowest command "
                       "today, failure streaks and the longest success streak; click a row to jump to that command's "
                       "output.")},
                Bullets{{
                    s("**Secrets are hidden first**: before a command is shown or kept, passwords, tokens and keys "
                      "become ••••: `--password`, `-p` passwords of mysql-style tools, `token=` / `key=` / `secret=` "
                      "values, passwords in URLs, Authorization headers and common API-token formats."),
                    s("Nothing typed at a password prompt is seen, only the command line."),
                    s("**Memory only**: never written to disk, and your shell history file is never touched."),
                    s("**Hide text** shows only exit codes and timings; **Clear** forgets the list."),
                }},
                Heading{s("W10 · Night City Wire")},
                Text{s("A scrolling headline ticker that shows offline Night City lore by default, with no network. "
                       "In its settings you can add up to 8 of your own **https** RSS or Atom feeds and a refresh "
                       "interval of 15–240 minutes (default 30). No built-in feeds, no cookies or tracking; it "
                       "pauses while the window is in the background.")},
                Heading{s("Glitch Pet")},
                Text{s("A tiny ASCII critter in a drawer slot that watches local CPU (the same sampler as Sys Stats) "
                       "and the time since your last key press or mouse move: **asleep** after a long idle, "
                       "**stressed** under heavy load, **happy** when things are quiet and you are active, otherwise "
                       "**calm**. Double-click its name (or ⚙ ▸ Pet name) to rename it; the default is **RABBIT**. "
                       "No network, no keyring.")},
                Heading{s("Cipher Drop")},
                Text{s("A shuffle bag of short offline one-liners (or your own list via ⚙, separated by |), rotating "
                       "on a timer (default 12 s, picker 8–45 s). **Copy** puts the current line on the clipboard, "
                       "**Next** draws another. No network, no keyring, no feeds.")},
                Heading{s("Beat Grid")},
                Text{s("A 16-step (4×4) playhead that advances on 16th notes at the chosen BPM (presets 80–160, "
                       "default 120). **AUDIO AUTO** joins the shared system-audio EQ tap of Now Playing so peaks "
                       "brighten the current step; **METRONOME** stays visual-only. Without the tap the "
                       "silent metronome remains. No network.")},
                Heading{s("Choombas Online")},
                Text{s("A fiction buddy list of named demo decks that randomly flicker **ONLINE** / **OFFLINE**, and "
                       "its banner says so: no real contacts, no chat, no network. Customise the handles in ⚙ as "
                       "`NAME|NAME|…` (at most 12).")},
                Heading{s("IRC")},
                Text{s("A drawer IRC client with **TLS on by default** (port 6697) and system certificate "
                       "verification; plain text only when you turn TLS off. One network, up to 5 channels, PRIVMSG "
                       "and NOTICE, automatic reconnect, and **Detach** keeps the session when you leave the widget. "
                       "The server or NickServ password lives **only in the keyring** (never in preferences or "
                       "logs). No DCC, no scripts, no full IRCv3.")},
            }};
}

// Nothing is looked up here: the menu titles are spelled out and have to follow the menus'
// wording. The star mark also stands in whatsNew(), so a new mark means editing both.
HelpSection favorites()
{
    return {s("favorites"),
            s("Favorites"),
            s("star"),
            {
                Text{s("Mark the themes and prompt styles you use most. A favorite shows a glowing ✦ in your theme's "
                       "accent colour; others show no mark.")},
                Bullets{{
                    s("**Hover** a theme or prompt style in Settings or the Theme Editor and click the faint ✦ at its "
                      "left to add it, the bright ✦ to remove it."),
                    s("**Right-click** any of those rows ▸ **Add to Favorites** / **Remove from Favorites**."),
                    s("**Menus**: Theme ▸ *Add Current Theme to Favorites*, Shell ▸ *Add Current Prompt Style to "
                      "Favorites* (and Remove …)."),
                    s("Favorites come first, in a **Favorites** group, in the Theme and Prompt Style menus and lists; "
                      "everything else keeps its order. They are remembered between launches."),
                }},
            }};
}

// The mode's name and its default, on, are written here and again in whatsNew(), so changing the
// default means editing both.
HelpSection performance()
{
    return {s("performance"),
            s("Performance Mods"),
            s("gauge.with.dots.needle.67percent"),
            {
                Text{s("**Settings ▸ Performance Mods** collects switches that trade eye candy for battery and CPU.")},
                Heading{s("F1 · Idle-Zero Mode (on by default)")},
                Text{s("Pauses the neon glow, scanlines and widget animation while QuorTerm is in the background, "
                       "hidden behind other windows, or the screen is locked. Terminal output keeps updating, and "
                       "everything resumes the moment you come back.")},
            }};
}

// Reuses the two-column shortcut rows for shell commands: the left text is what the user types,
// with angle brackets around a value to fill in and square brackets around an optional one.
// tabname has two rows because the bare command undoes the one with a name. The slot range 1–5 is
// the one that otherShortcuts() lists.
HelpSection shell()
{
    return {s("shell"),
            s("Shell Commands"),
            s("terminal"),
            {
                Text{s("QuorTerm's shells get a few helper commands (in QuorTerm's own local shells only; your "
                       "dotfiles are not edited).")},
                Shortcuts{{
                    {s("tabname NAME"), s("Name the current tab")},
                    {s("tabname"), s("Back to the automatic tab title")},
                    {s("quor theme <name>|list"), s("Switch theme")},
                    {s("quor prompt <style>|list"), s("Switch prompt style")},
                    {s("quor widget <slot> <name>"), s("Put a widget in drawer slot 1–5")},
                    {s("quor drawer"), s("Show / hide the widget drawer")},
                    {s("quor hack"), s("Hack Mode panic")},
                    {s("quor snap [file.png]"), s("Save a window snapshot")},
                    {s("quor clear"), s("Clear screen and scrollback")},
                    {s("quor help"), s("Usage")},
                }},
                Text{s("Over SSH the remote shell has no QuorTerm session token, so these commands are ignored "
                       "there.")},
            }};
}

} // namespace

// Filled on the first call and then handed out by reference to the same rows. The chord texts are
// fixed at that moment, so the shortcut table has to be ready before anything asks for them. The
// order written here is the order shown.
const std::vector<HelpSection::Shortcut>& tabShortcuts()
{
    static const std::vector<HelpSection::Shortcut> rows{
        {key(ShortcutTable::newTab), s("New tab (opens in the current tab's folder)")},
        {key(ShortcutTable::newWindow), s("New window")},
        {key(ShortcutTable::closeTab), s("Close the tab (the main window hides instead and keeps its shell)")},
        {key(ShortcutTable::nextTab), s("Next tab (wraps around)")},
        {key(ShortcutTable::previousTab), s("Previous tab (wraps around)")},
        {tabRange(), s("Go to tab 1 … 8")},
        {tabDigit(9), s("Go to the last tab")},
        {key(ShortcutTable::mainWindow), s("Main window (brings it back if you closed it)")},
        {s("Double-click a tab"), s("Rename the tab")},
        {s("Right-click a tab"), s("Rename Tab… / Reset Tab Name / Close Tab")},
    };
    return rows;
}

// The using directive lets the rows name commands directly, but names of HelpBook are found before
// those of ShortcutTable. A command that shares its name with a function here, such as tabs or
// shell, would need the ShortcutTable prefix.
const std::vector<HelpSection::Shortcut>& otherShortcuts()
{
    using namespace ShortcutTable;
    // Copy and paste are key sequences rather than command names, so they are turned into text
    // here instead of by key(). The scrollback row is spelled out by hand and does not follow the
    // table. The slot rows name only the first and the last of five chords, which reads right only
    // while the ones between run in sequence.
    static const std::vector<HelpSection::Shortcut> rows{
        {copyChord.toString(QKeySequence::NativeText) + s(" / ") + pasteChord.toString(QKeySequence::NativeText),
         s("Copy the selection / paste")},
        {key(clearTerminal), s("Clear the terminal and scrollback")},
        {key(biggerText) + s(" / ") + key(smallerText), s("Bigger / smaller text")},
        {key(previousPrompt) + s(" / ") + key(nextPrompt), s("Jump to the previous / next prompt")},
        {s("Ctrl+Shift+Home / Ctrl+Shift+End"), s("Scroll to the top / bottom of the scrollback")},
        {key(copyLastOutput), s("Copy the last command's output")},
        {key(restartShell), s("Restart the shell")},
        {key(sessionLogging), s("Session logging on / off")},
        {key(toggleDrawer) + s(" or ") + key(toggleWidgetDrawer), s("Show / hide the widget drawer")},
        {key(switchFocusedWidget), s("Switch the widget in the focused slot")},
        {key(focusedWidgetSettings), s("Settings for the focused widget")},
        {key(commandPalette), s("Command palette")},
        {key(focusTerminal), s("Focus the terminal")},
        {key(focusNextPane) + s(" / ") + key(focusPreviousPane), s("Focus the next / previous pane")},
        {key(focusSlot(1)) + s(" … ") + key(focusSlot(5)), s("Focus widget slot 1 … 5")},
        {key(switchSlot(1)) + s(" … ") + key(switchSlot(5)), s("Switch the widget in slot 1 … 5")},
        {key(hackPanic), s("Hack Mode panic")},
        {key(toggleGlow), s("Neon glow on / off")},
        {key(settings), s("Settings (no longer Ctrl+Shift+U: input methods type a character by its code with it)")},
        {key(help), s("This help")},
        {key(quit), s("Quit QuorTerm")},
    };
    return rows;
}

// whatsNew() joins these names with commas and themes() numbers them, so the order here is the
// order in both. Readers are told to type a name after "quor theme", so the spelling has to be the
// theme's own.
const QStringList& newThemes()
{
    static const QStringList names{
        s("Kabukicho Rain"),     s("Afterhours Ramen"),   s("Hologram Billboard"), s("Monorail Midnight"),
        s("Lotus District"),     s("Militech Steel"),     s("Clean Room 7"),       s("Gene Splice"),
        s("Compliance Floor"),   s("Amber Phosphor"),     s("BBS 2400 Baud"),      s("Payphone Phreak"),
        s("Floppy Underground"), s("Datamosh"),           s("Dead Pixel"),         s("Chromatic Split"),
        s("Carrier Lost"),       s("Rust Belt Badlands"), s("Neural Bloom"),       s("Coolant Leak"),
    };
    return names;
}

// An entry is letter, name and blurb, filled in by position. whatsNew() uses the first two and
// prompts() all three. The blurb follows a colon there, which is why it starts in lower case and
// has no full stop.
const std::vector<PromptStyleEntry>& newPromptStyles()
{
    static const std::vector<PromptStyleEntry> styles{
        {s("L"), s("Twin Rail"), s("two rails: path and git branch with a dirty dot, ahead/behind arrows")},
        {s("M"), s("Uplink HUD"), s("ssh / VPN / network link lights and a masked address")},
        {s("N"), s("Exit Siren"), s("the last exit code and run time lead the prompt")},
        {s("O"), s("Packet Hop"), s("user ⇢ host ⇢ masked address ⇢ path")},
        {s("P"), s("Chrono Strip"), s("a short left prompt with the clock on the right")},
        {s("Q"), s("Black Box"), s("near-monochrome, minimal colour")},
        {s("R"), s("Datastream Tags"), s("every value in its own ‹tag›")},
        {s("S"), s("Synth Banner"), s("solid colour blocks")},
    };
    return styles;
}

// The order of the calls is the order of the book. C++ lets one thread build the list while others
// wait, but a builder must not call sections(), section() or allText() itself: entering a static's
// initialisation again from within is undefined behaviour.
const std::vector<HelpSection>& sections()
{
    static const std::vector<HelpSection> book{whatsNew(), shortcuts(), tabs(),        themes(), prompts(),
                                               widgets(),  favorites(), performance(), shell()};
    return book;
}

// Goes through the book in order and returns a copy of the first match, so ids must differ, or the
// later section could not be reached. The comparison is exact, case included, and an unknown id
// gives none.
std::optional<HelpSection> section(const QString& id)
{
    for (const HelpSection& candidate : sections())
        if (candidate.id == id)
            return candidate;
    return std::nullopt;
}

// Joins the sections' plain texts in book order, with one line break between neighbours and none
// added after the last. The text is put together anew at each call.
QString allText()
{
    QStringList parts;
    for (const HelpSection& each : sections())
        parts << each.plainText();
    return parts.join(QLatin1Char('\n'));
}

// All parts are fixed when the program is built. QT_VERSION_STR comes from the Qt headers used
// then, so a different Qt library found at run time does not show here.
QString toolchainLine()
{
#if defined(__clang__)
    // Clang is tested first because it defines __GNUC__ as well, and the other order would report
    // it as GCC. Its version text can end in a blank, which trimmed() removes so that a single one
    // stands before "and".
    const QString compiler = QStringLiteral("Clang ") + QStringLiteral(__clang_version__).trimmed();
#elif defined(__GNUC__)
    const QString compiler = QStringLiteral("GCC ") + QStringLiteral(__VERSION__);
#else
    const QString compiler = QStringLiteral("a C++20 compiler");
#endif
    return QStringLiteral("Built with ") + compiler + QStringLiteral(" and Qt ") + QStringLiteral(QT_VERSION_STR) +
           QLatin1Char('.');
}

} // namespace HelpBook
