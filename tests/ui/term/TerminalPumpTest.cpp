// The session pump stands without a view: it parses, holds and reports on its own, and its signals
// arrive queued, on the GUI thread, in the order the output caused them.
#include "ui/term/TerminalPump.h"

#include "TestApp.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

TEST(TerminalPump, OutputIsParsedAndAnnouncedOnceInOrderWithoutAView)
{
    TerminalPump pump;
    QStringList heard;
    QObject::connect(&pump, &TerminalPump::titleChanged, [&](const QString& t) { heard << "title " + t; });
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
    EXPECT_EQ(heard, (QStringList{"title one"})) << "a directory report goes to observers only";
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

// A program floods device-attribute queries and reads none of the answers; once it stops, it reads its
// input up to a key the user typed meanwhile. Only a small bound of replies may reach it, and the key
// must not wait behind them.
TEST(TerminalPump, AFloodOfUnreadRepliesIsCappedAndTypingGoesFirst)
{
    TerminalPump pump;
    const QString script =
        QStringLiteral("stty raw -echo; yes \"$(printf '\\033[c')\" | head -c 3000000; printf 'FLOODED\\r\\n'; "
                       "exec perl -e '$n=0; while (sysread(STDIN, $b, 65536)) { if (($i = index($b, \"Z\")) >= 0) "
                       "{ $n += $i; print \"BEFORE=$n.\\r\\n\"; exit } $n += length $b }'");
    ASSERT_TRUE(pump.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/", 8, 16));
    auto screen = [&] {
        std::lock_guard lock(pump.mutex());
        return QString::fromStdString(pump.terminal().screenText());
    };
    ASSERT_TRUE(TestApp::waitUntil([&] { return screen().contains("FLOODED"); }, 120000)) << screen().toStdString();
    pump.write("Z");
    ASSERT_TRUE(TestApp::waitUntil([&] { return screen().contains("BEFORE="); }, 60000)) << screen().toStdString();
    const QString text = screen();
    const qsizetype at = text.indexOf("BEFORE=") + 7;
    const long before = text.mid(at, text.indexOf('.', at) - at).toLong();
    // What the pty itself holds (its line buffer and the kernel's queue, some KiB) may lie ahead of the
    // key; the replies still waiting on our side may not.
    EXPECT_LT(before, 256 * 1024) << text.toStdString();
}

// Output held while it arrives is parsed only when released. A query in it is answered then only while
// the program that wrote it is still in front: once it has left, the answer would reach the program
// after it as typing. The asker waits for the test's word before it ends, so the terminal reads the
// query while it is in front; then a reader counts what reaches it before a typed key.
TEST(TerminalPump, HeldQueriesAreAnsweredOnlyWhileTheirProgramIsInFront)
{
    struct Case {
        const char* name;
        QString asker; // writes the query, then waits for the flag file
        const char* expected;
    };
    const Case cases[] = {
        {"the asker is the reader", QStringLiteral("printf '\\033[c'; %1"), "BEFORE=9."},
        {"the asker has left", QStringLiteral("set -m; /bin/sh -c 'printf \"\\033[c\"; %1'"), "BEFORE=0."},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString flag = dir.filePath("go");
        const QString wait = QStringLiteral("while [ ! -e %1 ]; do sleep 0.05; done").arg(flag);
        const QString script =
            "stty raw -echo; " + c.asker.arg(wait) +
            "; exec perl -e 'print \"READING\\r\\n\"; $n=0; while (sysread(STDIN, $b, 65536)) { if (($i = "
            "index($b, \"Z\")) >= 0) { $n += $i; print \"BEFORE=$n.\\r\\n\"; exit } $n += length $b }'";
        TerminalPump pump;
        std::mutex tapMutex;
        std::string tapped;
        pump.setRawOutputTap([&](const char* data, size_t size) {
            std::lock_guard lock(tapMutex);
            tapped.append(data, size);
        });
        auto seen = [&](const char* text) {
            std::lock_guard lock(tapMutex);
            return tapped.find(text) != std::string::npos;
        };
        pump.holdOutput();
        ASSERT_TRUE(pump.startChild("/bin/sh", {"-c", script}, TestApp::childEnvironment(), "sh", "/", 80, 24));
        ASSERT_TRUE(TestApp::waitUntil([&] { return seen("\x1b[c"); })) << c.name;
        QFile(flag).open(QIODevice::WriteOnly);
        ASSERT_TRUE(TestApp::waitUntil([&] { return seen("READING"); })) << c.name;
        pump.releaseOutput();
        pump.write("Z");
        auto screen = [&] {
            std::lock_guard lock(pump.mutex());
            return QString::fromStdString(pump.terminal().screenText());
        };
        EXPECT_TRUE(TestApp::waitUntil([&] { return screen().contains("BEFORE="); })) << c.name;
        EXPECT_TRUE(screen().contains(c.expected)) << c.name << ": " << screen().toStdString();
    }
}

// The window takes keys as soon as it shows, which may be before the shell has started.
TEST(TerminalPump, KeysTypedBeforeTheChildStartsReachItWhole)
{
    TerminalPump pump;
    pump.write("echo hi");
    pump.write("dpi\r");
    ASSERT_TRUE(pump.startChild("/bin/sh", {"-c", "stty -echo; read line; echo \"got[$line]\"; read x"},
                                TestApp::childEnvironment(), "sh", "/", 8, 16));
    auto screen = [&] {
        std::lock_guard lock(pump.mutex());
        return QString::fromStdString(pump.terminal().screenText());
    };
    EXPECT_TRUE(TestApp::waitUntil([&] { return screen().contains("got[echo hidpi]"); })) << screen().toStdString();
}

// A place kept in the input for bytes still to come (a paste whose text is being fetched): what is written
// after it waits behind it, and goes on once the place is filled or given up.
TEST(TerminalPump, InputWaitsBehindAPlaceKeptForIt)
{
    struct Case {
        const char* name;
        std::function<void(TerminalPump&, quint64 first, quint64 second)> settle;
        QString expected;
    };
    const Case cases[] = {
        {"filled",
         [](TerminalPump& p, quint64 first, quint64 second) {
             p.writePlaced(first, "one ");
             p.writePlaced(second, "two ");
         },
         "got[one two typed]"},
        {"filled last first",
         [](TerminalPump& p, quint64 first, quint64 second) {
             p.writePlaced(second, "two ");
             p.writeMade([] { return std::string("one "); }, first);
         },
         "got[one two typed]"},
        {"given up",
         [](TerminalPump& p, quint64 first, quint64 second) {
             p.dropInput(first);
             p.writePlaced(second, "two ");
             p.writePlaced(first, "late ");
         },
         "got[two typed]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalPump pump;
        ASSERT_TRUE(pump.startChild("/bin/sh",
                                    {"-c", "stty -echo; printf READY; read line; echo \"got[$line]\"; read x"},
                                    TestApp::childEnvironment(), "sh", "/", 8, 16));
        auto screen = [&] {
            std::lock_guard lock(pump.mutex());
            return QString::fromStdString(pump.terminal().screenText());
        };
        ASSERT_TRUE(TestApp::waitUntil([&] { return screen().contains("READY"); }));
        const quint64 first = pump.reserveInput();
        const quint64 second = pump.reserveInput();
        pump.write("typed\r");
        c.settle(pump, first, second);
        EXPECT_TRUE(TestApp::waitUntil([&] { return screen().contains("got["); })) << screen().toStdString();
        EXPECT_TRUE(screen().contains(c.expected)) << screen().toStdString();
    }
}
