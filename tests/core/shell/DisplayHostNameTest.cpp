/*
 * Checks how a machine's name becomes the text shown to the user. sanitize() cleans one candidate,
 * resolve() takes the first candidate that survives cleaning, current() gathers the candidates
 * from hostnamed and the kernel, and cached() holds on to its first answer. The last two tests
 * publish names through a fake hostnamed on a private bus. They run the lookup on a worker thread,
 * because this thread has to keep its event loop going to answer it.
 */
#include "core/shell/DisplayHostName.h"

#include "EventLoop.h"
#include "FakeHostnamed.h"
#include "ScopedEnv.h"
#include "ShellPrinters.h"
#include "core/shell/LocalCwd.h"
#include "platform/FakeDesktopBus.h"
#include "platform/HostNames.h"

#include <future>
#include <gtest/gtest.h>

namespace {

// Keeps a missing name (nullptr) apart from an empty one (""), a difference the tables below rely
// on.
std::optional<QString> text(const char* utf8)
{
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

// The blocking bus call runs on a worker while this thread serves the fake.
template <typename Result> Result offTheLoop(std::function<Result()> work)
{
    // The async policy forces a real thread. A deferred task would never report ready to the wait
    // below and would run on this thread in get(), where nobody serves the fake.
    std::future<Result> result = std::async(std::launch::async, std::move(work));
    // Polls with a zero wait so that the event loop keeps running between checks and can answer
    // the worker's bus call.
    EXPECT_TRUE(
        EventLoop::waitUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // Hands over the result or rethrows what the work threw; after a timeout it still blocks until
    // the worker is done.
    return result.get();
}

} // namespace

TEST(DisplayHostName, SanitizeKeepsOnlyPrintableShellSafeText)
{
    struct Case {
        const char* input;
        const char* expected; // nullptr: none
    };
    const std::vector<Case> cases{
        {"studio", "studio"},
        {"  My   Mac  ", "My Mac"},
        {"a\tb", "ab"}, // a tab is a control and vanishes, it does not separate
        {"a\nb\r\nc", "abc"},
        {"a $ b", "a b"}, // a dropped "$" does not break the run of spaces
        {"x`whoami`", "xwhoami"},
        {"back\\slash", "backslash"},
        {"a\u00A0\u2003b", "a b"}, // any Unicode space collapses to one plain space
        {"one\u2028two\u2029three", "onetwothree"},
        {"z\u200Bw", "zw"},                                       // zero-width space is a format character
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467rig", "rig"}, // a joined emoji goes whole
        {"\U0001F680 rig", "\U0001F680 rig"},
        {"cafe\u0301", "cafe\u0301"},
        {"Zelvane\u2019s Laptop", "Zelvane\u2019s Laptop"},
        {"$$`\\", nullptr},
        {"    ", nullptr},
        {"\t\n\x01\x7f", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The trace needs a real string, so the nullptr row gets a label.
        SCOPED_TRACE(c.input ? c.input : "<none>");
        EXPECT_EQ(DisplayHostName::sanitize(text(c.input)), text(c.expected));
    }
}

TEST(DisplayHostName, SanitizeCutsAtFortyCharactersBeforeTrimming)
{
    struct Case {
        const char* label;
        QString input;
        QString expected;
    };
    const QString forty = QString(40, u'x');
    const QString accented =
        QString(45, u'e').replace(QStringLiteral("e"), QStringLiteral("e\u0301")); // 45 characters, 90 code units
    // Runs of spaces collapse first, then the cut is made, then the end is trimmed. 39 letters
    // plus " bcd" are cut to 39 letters and a space, and trimming leaves 39. 38 letters plus "
    // bc" collapse to 41 characters and are cut to 38 letters plus " b". The accented text keeps
    // 40 characters of two code units each, hence left(80).
    const std::vector<Case> cases{
        {"longer", forty + "yyy", forty},
        {"space at 40", QString(39, u'a') + " bcd", QString(39, u'a')},
        {"runs collapse before the cut", QString(38, u'a') + "   bc", QString(38, u'a') + " b"},
        {"counts characters", accented, accented.left(80)},
        {"leading spaces do not count", "   " + forty, forty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DisplayHostName::sanitize(c.input), std::optional(c.expected));
    }
}

TEST(DisplayHostName, ShortNameIsTheFirstLabel)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // A name that begins with a dot gives an empty label; the fallback to "localhost" is left to
    // resolve().
    for (const Case& c : {Case{"mac.local", "mac"}, Case{"mac", "mac"}, Case{".local", ""}, Case{"a.b.c", "a"},
                          Case{"", ""}, Case{"trailing.", "trailing"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayHostName::shortName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
    }
}

TEST(DisplayHostName, ResolveTakesTheFirstUsableName)
{
    struct Case {
        const char* computer;
        const char* local;
        const char* bsd;
        const char* expected;
    };
    // Candidates are tried from left to right, and one that is missing or empty after cleaning is
    // passed over. The last is shortened first, so ".lan" becomes empty and the result falls back
    // to "localhost".
    const std::vector<Case> cases{
        {"My  Mac", "my-mac", "my-mac.lan", "My Mac"},
        {"$$$", nullptr, "box.lan", "box"},
        {nullptr, nullptr, ".lan", "localhost"},
        {nullptr, nullptr, nullptr, "localhost"},
        {nullptr, nullptr, "", "localhost"},
        {"  ", "static-name", "kernel", "static-name"},
        {nullptr, "\t", "kernel.example.com", "kernel"},
        {nullptr, "a.b", "kernel", "a.b"}, // only the last source is shortened here
    };
    for (const Case& c : cases) {
        // Adding a null char pointer to a std::string is undefined behaviour, so missing names are
        // replaced by a dash.
        SCOPED_TRACE(std::string(c.computer ? c.computer : "-") + " / " + (c.local ? c.local : "-") + " / " +
                     (c.bsd ? c.bsd : "-"));
        EXPECT_EQ(DisplayHostName::resolve(text(c.computer), text(c.local), text(c.bsd)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(DisplayHostName, WithoutHostnamedTheKernelNameServes)
{
    ScopedEnv env;
    // No socket exists at this path, so the connection fails and hostnamed can't be asked,
    // whatever the machine runs.
    env.set("DBUS_SYSTEM_BUS_ADDRESS", QByteArray("unix:path=/nonexistent/quorterm-test-system-bus"));
    EXPECT_EQ(HostNames::fromHostnamed(), HostNames{});
    // The kernel's name differs between machines, so the expected value is computed through
    // resolve() instead of being written out.
    EXPECT_EQ(DisplayHostName::current(), DisplayHostName::resolve(std::nullopt, std::nullopt, LocalCwd::hostName()));
}

TEST(DisplayHostName, HostnamedNamesComeFirst)
{
    // A bus of this test's own stands in for the system bus: tests running side by side would
    // otherwise fight over the hostnamed name on a shared bus.
    FakeDesktop::PrivateBus systemBus;
    // A machine without dbus-daemon skips the test instead of failing it.
    if (systemBus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon could not be started";
    // Qt delivers D-Bus calls through the event loop, so the application object has to exist
    // before the fake starts serving.
    EventLoop::app();
    // Declared after the bus and so destroyed before it: the destructor withdraws the fake's name
    // and object while systemBus still exists.
    FakeHostnamed hostnamed;
    ASSERT_TRUE(hostnamed.serve(systemBus.address()));
    ScopedEnv env;
    // Has to be set before the first lookup, since it is what directs the system bus connection to
    // the private bus.
    env.set("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address().toUtf8());

    const QString kernel = DisplayHostName::resolve(std::nullopt, std::nullopt, LocalCwd::hostName());
    struct Case {
        const char* pretty;
        const char* staticName;
        const char* expected; // nullptr: the kernel's name
    };
    // The static name is shortened on this path, so "web1.prod.example.com" gives "web1", although
    // resolve() itself leaves its second argument whole. A pretty name of only dropped characters
    // counts as missing and lets the static name through.
    const std::vector<Case> cases{
        {"Zelvane's  Laptop", "zelvane-laptop", "Zelvane's Laptop"},
        {"", "zelvane-laptop", "zelvane-laptop"},
        {"", "web1.prod.example.com", "web1"},
        {"$`", "build\tbox", "buildbox"},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pretty) + " / " + c.staticName);
        // Changing the fake here does not race with a lookup, because offTheLoop() returns only
        // after its worker has finished.
        hostnamed.pretty = QString::fromUtf8(c.pretty);
        hostnamed.staticName = QString::fromUtf8(c.staticName);
        const HostNames names = offTheLoop<HostNames>(&HostNames::fromHostnamed);
        // An empty published name reads as none. Otherwise the raw text is expected, double spaces
        // included, since cleaning happens later in current().
        EXPECT_EQ(names.pretty, c.pretty[0] ? text(c.pretty) : std::nullopt);
        EXPECT_EQ(names.staticName, c.staticName[0] ? text(c.staticName) : std::nullopt);
        const QString name = offTheLoop<QString>(&DisplayHostName::current);
        EXPECT_EQ(name, c.expected ? QString::fromUtf8(c.expected) : kernel);
    }
}

TEST(DisplayHostName, CachedKeepsTheFirstAnswer)
{
    // A bus of this test's own stands in for the system bus: tests running side by side would
    // otherwise fight over the hostnamed name on a shared bus.
    FakeDesktop::PrivateBus systemBus;
    if (systemBus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon could not be started";
    EventLoop::app();
    FakeHostnamed hostnamed;
    ASSERT_TRUE(hostnamed.serve(systemBus.address()));
    ScopedEnv env;
    env.set("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address().toUtf8());

    hostnamed.pretty = QStringLiteral("first name");
    const QString first = offTheLoop<QString>(&DisplayHostName::cached);
    hostnamed.pretty = QStringLiteral("second name");
    // Shows that the new name really is being served, so the old answer on the next line can only
    // come from the cache.
    EXPECT_EQ(offTheLoop<QString>(&DisplayHostName::current), "second name");
    // Compared with the earlier answer, not with the literal, so the check also holds if the cache
    // was filled before this test.
    EXPECT_EQ(offTheLoop<QString>(&DisplayHostName::cached), first);
    EXPECT_FALSE(first.isEmpty());
}
