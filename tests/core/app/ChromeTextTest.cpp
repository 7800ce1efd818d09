/*
 * Checks the short texts around the terminal: title, footer, pane headers and the status clock.
 * The ChromeText functions hold no state, so tables of inputs and exact strings cover them.
 * StatusClockState does keep some: it remembers the text it last made, and tick() and setH24()
 * report whether that text changed. Its tests therefore feed it times in rising order, and each
 * answer depends on the calls before it.
 */
#include "core/app/ChromeText.h"

#include "core/app/StatusClockText.h"
#include "core/drawer/ClockStyle.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kHost = QStringLiteral("pi@lab");

} // namespace

TEST(ChromeText, Title)
{
    EXPECT_EQ(ChromeText::titleSubtitle(QStringLiteral("~/src"), QStringLiteral("zsh")),
              QStringLiteral("\u2014 zsh \u2014 ~/src"));
    EXPECT_EQ(ChromeText::titleVersion(QStringLiteral("1.0.3")), QStringLiteral("v1.0.3"));
    // An empty version leaves the bare letter in the title, whereas the footer puts a dash in its
    // place.
    EXPECT_EQ(ChromeText::titleVersion(QString()), QStringLiteral("v"));
}

TEST(ChromeText, Footer)
{
    EXPECT_EQ(ChromeText::footerVersion(QStringLiteral("1.0.3")), QStringLiteral("QuorTerm 1.0.3"));
    EXPECT_EQ(ChromeText::footerVersion(QString()), QStringLiteral("QuorTerm \u2014"));

    struct Case {
        const char* name;
        bool alive;
        std::optional<QString> host;
        ChromeText::Connection connection;
        QString directory;
    };
    // A lost shell wins over any host in the connection text, yet the directory keeps its host
    // prefix, because footerDirectory() is not told whether the shell is alive. An empty host
    // counts as no host.
    const Case cases[] = {
        {"local", true, std::nullopt, {QStringLiteral("Local zsh"), true}, QStringLiteral("~/src")},
        {"ssh", true, kHost, {QStringLiteral("SSH: pi@lab"), true}, QStringLiteral("pi@lab:~/src")},
        {"empty host is local", true, QString(), {QStringLiteral("Local zsh"), true}, QStringLiteral("~/src")},
        {"dead shell", false, std::nullopt, {QStringLiteral("Disconnected"), false}, QStringLiteral("~/src")},
        {"dead shell keeps the host prefix",
         false,
         kHost,
         {QStringLiteral("Disconnected"), false},
         QStringLiteral("pi@lab:~/src")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChromeText::Connection got = ChromeText::footerConnection(c.alive, c.host, QStringLiteral("zsh"));
        EXPECT_EQ(got.text, c.connection.text);
        EXPECT_EQ(got.alive, c.connection.alive);
        EXPECT_EQ(ChromeText::footerDirectory(c.host, QStringLiteral("~/src")), c.directory);
    }

    EXPECT_EQ(ChromeText::footerToast(QStringLiteral("Copied")), QStringLiteral("\u00B7 Copied"));
    EXPECT_EQ(ChromeText::footerToast(std::nullopt), std::nullopt) << "no toast item and no extra separator";
    // An empty toast gives no value rather than a lone separator, so a caller can test the result
    // alone to decide whether to show the item.
    EXPECT_EQ(ChromeText::footerToast(QString()), std::nullopt);
}

// A command window, or a login shell that is not zsh, is named for what it runs.
TEST(ChromeText, TheLabelsNameTheProgramThatRuns)
{
    struct Case {
        const char* program;
        const char* subtitle;
        const char* pane;
        const char* connection;
    };
    // The pane title puts the program in capitals, while the subtitle and the connection keep it
    // as given.
    const Case cases[] = {
        {"zsh", "\u2014 zsh \u2014 ~/src", "MAIN // ZSH", "Local zsh"},
        {"bash", "\u2014 bash \u2014 ~/src", "MAIN // BASH", "Local bash"},
        {"htop", "\u2014 htop \u2014 ~/src", "MAIN // HTOP", "Local htop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const QString program = QString::fromUtf8(c.program);
        EXPECT_EQ(ChromeText::titleSubtitle(QStringLiteral("~/src"), program), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(ChromeText::paneTitle(program), QString::fromUtf8(c.pane));
        EXPECT_EQ(ChromeText::footerConnection(true, std::nullopt, program).text, QString::fromUtf8(c.connection));
        EXPECT_EQ(ChromeText::footerConnection(false, std::nullopt, program).text, QStringLiteral("Disconnected"));
    }
}

TEST(StatusClock, TwelveAndTwentyFourHourTexts)
{
    const QTimeZone utc = QTimeZone::utc();
    struct Case {
        QTime time;
        const char* h12;
        const char* h24;
    };
    // Seconds are cut off, not rounded: 9:07:59 still reads 9:07. Midnight and noon are the hours
    // that a plain remainder by 12 would show as 0. The 24-hour form pads the hour to two digits
    // and the 12-hour form does not.
    const Case cases[] = {
        {QTime(0, 5), "12:05 AM", "00:05"},       {QTime(9, 7, 59), "9:07 AM", "09:07"},
        {QTime(12, 0), "12:00 PM", "12:00"},      {QTime(13, 45, 30), "1:45 PM", "13:45"},
        {QTime(23, 59, 59), "11:59 PM", "23:59"},
    };
    for (const Case& c : cases) {
        const QDateTime at(QDate(2026, 7, 1), c.time, utc);
        EXPECT_EQ(StatusClockText::text(at, false, utc), QString::fromUtf8(c.h12)) << c.h12;
        EXPECT_EQ(StatusClockText::text(at, true, utc), QString::fromUtf8(c.h24)) << c.h24;
    }
    // The same text as every other clock of the program.
    const QDateTime at(QDate(2026, 7, 1), QTime(18, 3), utc);
    EXPECT_EQ(StatusClockText::text(at, false, utc), ClockStyle::string(at, false, false, utc));
    EXPECT_EQ(StatusClockText::tooltip, QStringLiteral("Widgets \u25B8 Use 24-Hour Clock"));
}

// The shared tick hands out universal time: the text is the clock's zone's, whatever the date's own.
TEST(StatusClock, AUniversalDateShowsInTheClocksZone)
{
    const QTimeZone east(3 * 3600);
    const QDateTime universal(QDate(2026, 7, 1), QTime(22, 15), QTimeZone::utc());
    // 22:15 in universal time is 01:15 of the next day three hours further east, so an answer of
    // 22:15 would mean that the date's own zone was used.
    EXPECT_EQ(StatusClockText::text(universal, true, east), QStringLiteral("01:15"));
    // The state starts one minute early, at 01:14 in its zone, so that the tick has a change to
    // report.
    StatusClockState state(true, universal.addSecs(-60), east);
    EXPECT_TRUE(state.tick(universal));
    EXPECT_EQ(state.text(), QStringLiteral("01:15"));
}

TEST(StatusClock, TextChangesOnceAMinuteAndAtOnceForANewStyle)
{
    const QTimeZone utc = QTimeZone::utc();
    // Two seconds before a full minute, so the second tick is the one that crosses it: +2 s is
    // 13:45:00, and the loop after it runs from 13:45:01 to 13:45:59 without a change.
    const QDateTime start(QDate(2026, 7, 1), QTime(13, 44, 58), utc);
    StatusClockState clock(false, start, utc);
    EXPECT_EQ(clock.text(), QStringLiteral("1:44 PM"));
    EXPECT_FALSE(clock.tick(start.addSecs(1))) << "same minute";
    EXPECT_TRUE(clock.tick(start.addSecs(2)));
    EXPECT_EQ(clock.text(), QStringLiteral("1:45 PM"));
    for (int s = 3; s < 62; ++s)
        EXPECT_FALSE(clock.tick(start.addSecs(s))) << s;
    // The switch comes at 13:46:00, a minute that no tick has announced. The new text must be
    // built from the time passed in; from the last tick it would read 13:45.
    EXPECT_TRUE(clock.setH24(true, start.addSecs(62)));
    EXPECT_EQ(clock.text(), QStringLiteral("13:46"));
    EXPECT_TRUE(clock.h24());
    // Neither the style nor the minute differs from the call before, so there is nothing to
    // redraw.
    EXPECT_FALSE(clock.setH24(true, start.addSecs(63)));
}

// Another window's header says what the window is, not MAIN.
TEST(ChromeText, AnotherWindowsHeaderSaysWhatItIs)
{
    // Together with "echo " this makes 65 characters, which must exceed paneLabelMax for the last
    // case to test the cut.
    const QString longArg(60, u'x');
    // The header takes the first of three that is there: a name that is not empty, the command
    // line, the program. In a command line the program's path is reduced to its last part, so
    // /usr/bin/sleep 600 becomes sleep 600. Text that is too long keeps paneLabelMax - 1
    // characters and gains an ellipsis, which brings it to exactly paneLabelMax.
    struct Case {
        std::optional<QString> name;
        QStringList command;
        QString program;
        QString header;
    } cases[] = {
        {QStringLiteral("build"), {QStringLiteral("/usr/bin/make")}, QStringLiteral("make"), QStringLiteral("build")},
        {std::nullopt,
         {QStringLiteral("/usr/bin/sleep"), QStringLiteral("600")},
         QStringLiteral("sleep"),
         QStringLiteral("sleep 600")},
        {QString(), {QStringLiteral("htop")}, QStringLiteral("htop"), QStringLiteral("htop")},
        // A plain shell: its name, not the tab's label, whose folder the header shows beside it.
        {std::nullopt, {}, QStringLiteral("zsh"), QStringLiteral("zsh")},
        {std::nullopt,
         {QStringLiteral("echo"), longArg},
         QStringLiteral("echo"),
         (QStringLiteral("echo ") + longArg).left(ChromeText::paneLabelMax - 1) + QChar(0x2026)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChromeText::otherPaneTitle(c.name, c.command, c.program), c.header) << c.header.toStdString();
}
