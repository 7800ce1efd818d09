// The session pump stands without a view: it parses, holds and reports on its own, and its signals
// arrive queued, on the GUI thread, in the order the output caused them.
#include "ui/term/TerminalPump.h"

#include "TestApp.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

TEST(TerminalPump, OutputIsParsedAndAnnouncedOnceInOrderWithoutAView)
{
    TerminalPump pump;
    QStringList heard;
    QObject::connect(&pump, &TerminalPump::titleChanged, [&](const QString& t) { heard << "title " + t; });
    QObject::connect(&pump, &TerminalPump::directoryChanged,
                     [&](const std::optional<QString>& d) { heard << "dir " + d.value_or("none"); });
    int ready = 0;
    QObject::connect(&pump, &TerminalPump::outputReady, [&] { ++ready; });
    std::vector<int> codes;
    pump.addEscapeObserver([&](const vt::OscReport& r) { codes.push_back(r.code); });

    pump.feed("\x1b]2;one\x07\x1b]7;file://h/tmp\x07hello");
    pump.feed(" world");
    EXPECT_EQ(codes, std::vector<int>{7}) << "observers run at parse time";
    EXPECT_TRUE(heard.isEmpty()) << "signals are queued, never direct";
    EXPECT_TRUE(pump.outputPending());

    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (QStringList{"title one", "dir file://h/tmp"}));
    EXPECT_EQ(ready, 1) << "one notice for any number of chunks";
    EXPECT_EQ(pump.takeOutput(), std::string_view("\x1b]2;one\x07\x1b]7;file://h/tmp\x07hello world").size());
    EXPECT_FALSE(pump.outputPending());
    std::lock_guard lock(pump.mutex());
    EXPECT_NE(pump.terminal().screenText().find("hello world"), std::string::npos);
}

TEST(TerminalPump, HeldOutputStaysOffTheScreenUntilReleasedInOrder)
{
    TerminalPump pump;
    pump.setOutputCap(4);
    int capped = 0;
    pump.setOutputCapHandler([&] { ++capped; });
    pump.holdOutput(); // before the child can write
    ASSERT_TRUE(
        pump.startChild("/bin/sh", {"-c", "printf 'abcdef'; read x"}, TestApp::childEnvironment(), "sh", "/", 8, 16));
    ASSERT_TRUE(TestApp::waitUntil([&] { return capped == 1; })) << "the cap handler runs once held output passes it";
    {
        std::lock_guard lock(pump.mutex());
        EXPECT_EQ(pump.terminal().screenText().find("abcdef"), std::string::npos);
    }
    pump.releaseOutput();
    EXPECT_FALSE(pump.outputHeld());
    std::lock_guard lock(pump.mutex());
    EXPECT_NE(pump.terminal().screenText().find("abcdef"), std::string::npos);
}
