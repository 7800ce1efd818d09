/*
 * Feeds escape sequences and child output to a view and checks what its escape observers, title
 * signal and raw output tap receive, and when. Observers run while the bytes are being parsed, so
 * their results can be checked as soon as feed() returns, whereas titles need a turn of the event
 * loop. The tap comes earlier still, ahead of the parser. Data filled from callbacks that take a
 * lock is read under the same mutex.
 */
#include "TestApp.h"
#include "ui/term/TerminalView.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

// A report reduced to comparable values; the defaulted equality lets a whole list be checked at
// once.
struct Seen {
    int code;
    std::string payload;
    int column;
    qint64 row;
    bool operator==(const Seen&) const = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
void PrintTo(const Seen& s, std::ostream* os)
{
    *os << "{" << s.code << ", \"" << s.payload << "\", col " << s.column << ", row " << s.row << "}";
}

QByteArray filler(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "filler " + QByteArray::number(i) + "\r\n";
    return out;
}

} // namespace

TEST(TerminalViewObserver, ReportsCarryTheAbsoluteRowWhileScrolledBack)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 8));
    std::mutex m;
    std::vector<Seen> seen;
    view.addEscapeObserver([&](const vt::OscReport& r) {
        std::lock_guard lock(m);
        seen.push_back({r.code, r.payload, r.cursorColumn.value, r.cursorRow.value});
    });
    // Fifty lines and the cursor's empty row make 51 rows on a screen of 8, so 43 scroll off and
    // there is old output to scroll back to.
    view.feed(filler(50));
    const qint64 first = view.withTerminal([](const vt::Terminal& t) { return t.firstRow().value; });
    view.scrollToAbsoluteRow(first + 3); // the user reads old output meanwhile
    ASSERT_FALSE(view.followsOutput());

    // Each report is sent with the cursor on a known screen row and column.
    struct Case {
        QByteArray sequence;
        int code;
        std::string payload;
        int screenRow;
        int column;
    };
    // Both terminators occur here, BEL and ESC backslash, and neither may end up in the payload.
    const Case cases[] = {
        {"\x1b]133;A\x07", 133, "A", 2, 0},
        {"\x1b]7;file://host/tmp/dir\x1b\\", 7, "file://host/tmp/dir", 3, 5},
        {"\x1b]1337;CurrentDir=/x\x07", 1337, "CurrentDir=/x", 5, 2},
        {"\x1b]7717;tabname;Zm9v\x07", 7717, "tabname;Zm9v", 7, 9},
        {"\x1b]133;D;0\x07", 133, "D;0", 0, 1},
    };
    std::vector<Seen> expected;
    for (const Case& c : cases) {
        // The cursor sequence counts from 1 and the cases from 0: row 2, column 0 is sent as
        // "3;1".
        view.feed("\x1b[" + QByteArray::number(c.screenRow + 1) + ";" + QByteArray::number(c.column + 1) + "H" +
                  c.sequence);
        // This is the top of the live screen, not of the scrolled view. With the live top at first
        // + 43, a report on screen row 2 belongs to row first + 45; counted from the scroll
        // position it would be first + 5.
        const qint64 top = view.withTerminal([](const vt::Terminal& t) { return t.topVisibleRow().value; });
        expected.push_back({c.code, c.payload, c.column, top + c.screenRow});
    }
    // Sequences the observer does not get: titles, colours, hyperlinks.
    view.feed("\x1b]0;a title\x07\x1b]10;?\x07\x1b]8;;http://x\x07y\x1b]8;;\x07");

    std::lock_guard lock(m);
    // Comparing the whole list also proves that the title, colour and hyperlink sequences added
    // nothing.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(view.snapshot().topRow, first + 3); // still scrolled back
}

TEST(TerminalViewObserver, RemovedObserversAreNotCalled)
{
    TerminalView view;
    int a = 0, b = 0;
    const int tokenA = view.addEscapeObserver([&](const vt::OscReport&) { ++a; });
    view.addEscapeObserver([&](const vt::OscReport&) { ++b; });
    view.feed("\x1b]133;A\x07");
    view.removeEscapeObserver(tokenA);
    view.feed("\x1b]133;B\x07");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    view.removeEscapeObserver(12345); // unknown tokens are ignored
}

TEST(TerminalViewObserver, AnObserverMayRemoveItself)
{
    TerminalView view;
    int calls = 0;
    // Captured by reference because the value exists only once addEscapeObserver has returned; the
    // observer first runs in the feed below, when it is set.
    int token = 0;
    token = view.addEscapeObserver([&](const vt::OscReport&) {
        ++calls;
        view.removeEscapeObserver(token);
    });
    // Both reports are in one feed, so the removal has to take effect between two reports of the
    // same parse.
    view.feed("\x1b]133;A\x07\x1b]133;B\x07");
    EXPECT_EQ(calls, 1);
}

TEST(TerminalViewObserver, TitlesReachTheDelegateSignalAndDirectoriesTheObservers)
{
    TerminalView view;
    std::vector<std::string> dirs;
    view.addEscapeObserver([&](const vt::OscReport& r) {
        if (r.code == 7)
            dirs.emplace_back(r.payload.data(), r.payload.size());
    });
    QStringList titles;
    QObject::connect(&view, &TerminalView::titleChanged, [&](const QString& t) { titles << t; });
    // An empty directory report is still a report and arrives as "". Codes 2 and 0 both set the
    // title.
    view.feed("\x1b]7;file://box/home/u%20v\x07\x1b]2;hello\x07\x1b]7;\x07\x1b]0;world\x07");
    // Titles are queued to the GUI thread, even for feed(); observers see reports as they are parsed.
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_EQ(dirs, (std::vector<std::string>{"file://box/home/u%20v", ""}));
    ASSERT_TRUE(TestApp::waitUntil([&] { return titles.size() == 2; }));
    EXPECT_EQ(titles, (QStringList{"hello", "world"}));
}

TEST(TerminalViewObserver, RawTapSeesChildBytesBeforeTheyAreParsed)
{
    TerminalView view;
    view.resize(view.sizeForCells(40, 8));
    std::mutex m;
    std::string tapped;
    // Starts as true so that the test fails if no tapped chunk ever holds the whole marker.
    bool parsedWhenTapped = true;
    view.setRawOutputTap([&](const char* data, size_t size) {
        std::lock_guard lock(m);
        tapped.append(data, size);
        // The tap runs before parsing: the marker is not on the screen yet when it arrives.
        if (std::string_view(data, size).find("MARK") != std::string_view::npos)
            parsedWhenTapped = view.screenText().contains("MARK");
    });
    ASSERT_TRUE(
        view.startChild("/bin/sh", {"-c", "printf '\\033[1mMARK\\033[0m\\n'"}, TestApp::childEnvironment(), "sh", "/"));
    bool exited = false;
    QObject::connect(&view, &TerminalView::childExited, [&] { exited = true; });
    ASSERT_TRUE(TestApp::waitUntil([&] { return exited; }));
    // Locked only after the wait: held during it, the mutex would block the tap and with it the
    // child's output.
    std::lock_guard lock(m);
    EXPECT_NE(tapped.find("\x1b[1mMARK\x1b[0m"), std::string::npos);
    EXPECT_FALSE(parsedWhenTapped);
    EXPECT_TRUE(view.screenText().contains("MARK"));
}
