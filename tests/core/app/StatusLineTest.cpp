/*
 * Pins down what the status bar and its toasts say and in which tone, by calling free functions
 * with fixed inputs and comparing the results. Command records are dated relative to one constant
 * instant, which is also passed in as the current time, so no elapsed time depends on the real
 * clock. Table rows carry their name or input into the failure message. The theme tests at the end
 * mostly ask for a minimum contrast instead of exact colours, so they hold for different palettes.
 */
#include "core/app/StatusLine.h"

#include "core/base/TimelineEpoch.h"
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeCatalog.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace StatusLine {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Item.
// Without it a failed comparison would print an Item as raw bytes.
inline void PrintTo(const Item& item, std::ostream* os)
{
    *os << '"' << item.text.toStdString() << "\" tone " << int(item.tone);
}
} // namespace StatusLine

namespace {

using StatusLine::Item;
using StatusLine::Tone;

// Fixed and in UTC, so the machine's clock and time zone have no say in the results.
const QDateTime kNow(QDate(2026, 3, 14), QTime(15, 9, 26, 535), QTimeZone::utc());

// Counts the start back from kNow: 999 gives a start 999 ms earlier, and -5000 one that lies 5 s
// in the future. No value leaves the start unset, which is a different case from 0, a command
// started this instant.
CommandRecord record(const QString& command, std::optional<qint64> startedAgoMs, std::optional<qint64> exit = {})
{
    CommandRecord r;
    r.command = command;
    if (startedAgoMs)
        r.started = kNow.addMSecs(-*startedAgoMs);
    r.exit = exit;
    return r;
}

} // namespace

TEST(StatusLine, CommandSlot)
{
    // The cut to 28 characters falls inside "host": "rsync -a --delete build/ " takes 25, which
    // leaves room for "hos". The size check guards the example against edits.
    const QString forty = QStringLiteral("rsync -a --delete build/ host:/srv/www/x");
    ASSERT_EQ(forty.size(), 40);
    struct Case {
        const char* name;
        std::optional<CommandRecord> running;
        std::optional<CommandRecord> last;
        std::optional<Item> expected;
    };
    // A running command with a start time wins over the last exit status. Seconds are cut, not
    // rounded, so 125'400 ms reads 125s. In the emoji row, "echo " is 5 characters and the emoji
    // with its skin tone 1, which leaves 22 of the 30 x; counted in UTF-16 units the emoji would
    // take 4 and leave only 19.
    const Case cases[] = {
        {"nothing at all", {}, {}, std::nullopt},
        {"a finished record without a status", {}, record("ls", 10, std::nullopt), std::nullopt},
        {"last exit 0", {}, record("ls", 10, 0), Item{QStringLiteral("\u2713 exit 0"), Tone::ok}},
        {"last exit 2", {}, record("ls", 10, 2), Item{QStringLiteral("\u2717 exit 2"), Tone::alert}},
        {"last exit 130", {}, record("ls", 10, 130), Item{QStringLiteral("\u2717 exit 130"), Tone::alert}},
        {"running, just started", record("make", 0), record("ls", 10, 2),
         Item{QStringLiteral("\u25B6 make 0s"), Tone::text}},
        {"running 999 ms is still 0 s", record("make", 999), {}, Item{QStringLiteral("\u25B6 make 0s"), Tone::text}},
        {"two minutes five is 125 s, no minutes form",
         record("make", 125'400),
         {},
         Item{QStringLiteral("\u25B6 make 125s"), Tone::text}},
        {"40 characters cut to 28, no ellipsis",
         record(forty, 3'000),
         {},
         Item{QStringLiteral("\u25B6 rsync -a --delete build/ hos 3s"), Tone::text}},
        {"an emoji with a skin tone counts once",
         record(QStringLiteral("echo \U0001F44D\U0001F3FD") + QString(30, u'x'), 1'000),
         {},
         Item{QStringLiteral("\u25B6 echo \U0001F44D\U0001F3FD") + QString(22, u'x') + QStringLiteral(" 1s"),
              Tone::text}},
        {"running without a start falls through to the last status", record("make", std::nullopt), record("ls", 10, 2),
         Item{QStringLiteral("\u2717 exit 2"), Tone::alert}},
        {"a clock gone back shows 0 s", record("make", -5'000), {}, Item{QStringLiteral("\u25B6 make 0s"), Tone::text}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusLine::commandSlot(c.running, c.last, kNow), c.expected);
        // The slot counts seconds only when a start is known, so a running command without one
        // gives false, just like no command at all.
        EXPECT_EQ(StatusLine::counting(c.running), c.running && c.running->started.has_value());
    }
}

TEST(StatusLine, BarTexts)
{
    // The name is upper-cased while the shell runs and left out once it has exited. The
    // parentheses around each Item keep the preprocessor from splitting the macro's arguments at
    // the commas inside the braces.
    EXPECT_EQ(StatusLine::shellState(true, QStringLiteral("zsh")),
              (Item{QStringLiteral("\u25CF ZSH ONLINE"), Tone::ok}));
    EXPECT_EQ(StatusLine::shellState(false, QStringLiteral("zsh")),
              (Item{QStringLiteral("\u25CF SHELL EXITED"), Tone::alert}));
    EXPECT_EQ(StatusLine::shellState(true, QStringLiteral("htop")),
              (Item{QStringLiteral("\u25CF HTOP ONLINE"), Tone::ok}));
    EXPECT_EQ(StatusLine::shellState(false, QStringLiteral("htop")),
              (Item{QStringLiteral("\u25CF SHELL EXITED"), Tone::alert}));
    EXPECT_EQ(StatusLine::themeLabel(QStringLiteral("Neon Tokyo")), QStringLiteral("\u25CF NEON TOKYO"));
    EXPECT_EQ(StatusLine::ssh(QStringLiteral("pi@lab")), (Item{QStringLiteral("\u21C4 SSH pi@lab"), Tone::secondary}));
    EXPECT_EQ(StatusLine::ssh(std::nullopt), std::nullopt);
    // An empty host counts as no host, so the bar never shows a bare "SSH".
    EXPECT_EQ(StatusLine::ssh(QString()), std::nullopt);
    EXPECT_EQ(StatusLine::shuffleTitle(true), QStringLiteral("Shuffle: On"));
    EXPECT_EQ(StatusLine::shuffleTitle(false), QStringLiteral("Shuffle: Off"));
    EXPECT_EQ(StatusLine::hackModeTitle(true), QStringLiteral("Hack Mode: ON"));
    EXPECT_EQ(StatusLine::hackModeTitle(false), QStringLiteral("Hack Mode"));

    struct Case {
        double points;
        const char* text;
    };
    // Sizes are cut to whole points, so 12.99 reads 12pt. NaN needs its own handling, since
    // converting it to an integer is undefined in C++.
    for (const Case& c :
         {Case{13.5, "13pt"}, Case{28, "28pt"}, Case{9, "9pt"}, Case{12.99, "12pt"}, Case{std::nan(""), "0pt"}}) {
        EXPECT_EQ(StatusLine::fontSizeText(c.points), QString::fromUtf8(c.text)) << c.points;
    }
}

TEST(StatusLine, FailureToastsTakeTheAlertColour)
{
    struct Case {
        std::optional<QString> toast;
        std::optional<Item> item;
        Tone tone;
    };
    // Only a cross as the very first character marks a failure; a leading space or a cross further
    // on leaves the tone primary. An empty toast yields no item, the same as none.
    const Case cases[] = {
        {QStringLiteral("\u2717 Unknown theme foo"), Item{QStringLiteral("\u2717 Unknown theme foo"), Tone::primary},
         Tone::alert},
        {QStringLiteral("Theme: Neon Tokyo"), Item{QStringLiteral("Theme: Neon Tokyo"), Tone::primary}, Tone::primary},
        {QStringLiteral(" \u2717 not at the start"), Item{QStringLiteral(" \u2717 not at the start"), Tone::primary},
         Tone::primary},
        {QStringLiteral("x \u2717"), Item{QStringLiteral("x \u2717"), Tone::primary}, Tone::primary},
        {QString(), std::nullopt, Tone::primary},
        {std::nullopt, std::nullopt, Tone::primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast.value_or(QStringLiteral("<none>")).toStdString());
        // The status line shows every toast in primary; the floating toast colours failures.
        EXPECT_EQ(StatusLine::toast(c.toast), c.item);
        EXPECT_EQ(StatusLine::toastTone(c.toast.value_or(QString())), c.tone);
    }
}

TEST(StatusLine, SecondsTickOnTheEpochsBoundaries)
{
    struct Case {
        qint64 msAfterEpoch;
        int wait;
    };
    // On a boundary the wait is a full 1000 ms, not 0, so a timer set from it does not fire again
    // at once. 86'400'250 is 250 ms into its second and leaves 750. Before the epoch the division
    // must round down: -250 lies 250 ms before the next boundary, while C++'s negative remainder
    // would give 1250.
    for (const Case& c : {Case{0, 1000}, Case{1, 999}, Case{999, 1}, Case{86'400'250, 750}, Case{-250, 250}}) {
        EXPECT_EQ(StatusLine::msToNextSecond(timelineEpoch().addMSecs(c.msAfterEpoch)), c.wait) << c.msAfterEpoch;
    }
}

TEST(StatusLine, SecondAccentButtonsStandOutOnEveryBuiltInTheme)
{
    for (const CyberTheme& theme : ThemeCatalog::originals()) {
        SCOPED_TRACE(theme.id.toStdString());
        const std::uint32_t colour = StatusLine::secondaryButtonColor(theme);
        EXPECT_GE(CyberTheme::contrast(colour, theme.panel), StatusLine::minButtonContrast);
        if (CyberTheme::contrast(theme.secondary, theme.panel) >= StatusLine::minButtonContrast) {
            EXPECT_EQ(colour, theme.secondary); // a legible accent is worn as the theme has it
        }
    }
    // Makes sure the adjustment really happens: the loop above would also pass if every accent
    // were returned unchanged and happened to be legible.
    const CyberTheme rain = *ThemeCatalog::original(QStringLiteral("matrix"));
    EXPECT_NE(StatusLine::secondaryButtonColor(rain), rain.secondary);
}

TEST(StatusLine, SecondAccentButtonsOnAPanelLikeTheirText)
{
    // Works on a copy, so the change to the text colour below stays within this test.
    CyberTheme theme = *ThemeCatalog::original(QStringLiteral("matrix"));
    theme.fg = theme.panel; // nothing between accent and text stands out: white or black does
    const std::uint32_t colour = StatusLine::secondaryButtonColor(theme);
    EXPECT_GE(CyberTheme::contrast(colour, theme.panel), StatusLine::minButtonContrast);
}
