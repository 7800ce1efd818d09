/*
 * These tests drive a settings store through the JSON file it keeps: values go in through one
 * instance and are read back from memory or through a second instance on the same path. They cover
 * typed reads with registered defaults as fallback, the signals for changes and failed writes, and
 * what becomes of a file that cannot be parsed or written. Tests that check the disk call sync or
 * let the event loop run first, because a set alone is not taken as proof that the file was
 * written.
 */
#include "platform/Defaults.h"

#include "support/TestLoop.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Each test gets a new fixture and so an empty folder of its own, removed with it. Because path()
// gives the same name every time, two instances made from it within one test share one file.
struct DefaultsFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }
};
} // namespace

TEST_F(DefaultsFixture, ValuesKeepTheirTypeAcrossInstances)
{
    {
        // The inner scope destroys this instance before the next one is built, so the later checks
        // can only be met from the file, not from values still in memory.
        Defaults d(path());
        d.set("drawerOpen", true);
        d.set("fontSize", 13.5);
        d.set("drawerSlots", 4);
        d.set("theme", QStringLiteral("neonNoir"));
        d.set("hosts", QStringList{"a.example", "b.example"});
        d.set("numericText", QStringLiteral("42"));
        d.sync();
    }
    Defaults d(path());
    EXPECT_EQ(d.object("drawerOpen").typeId(), QMetaType::Bool);
    EXPECT_TRUE(d.boolValue("drawerOpen"));
    EXPECT_DOUBLE_EQ(d.doubleValue("fontSize"), 13.5);
    EXPECT_EQ(d.integer("drawerSlots"), 4);
    EXPECT_EQ(d.string("theme"), "neonNoir");
    EXPECT_EQ(d.stringList("hosts"), (QStringList{"a.example", "b.example"}));
    // text that looks like a number stays text
    EXPECT_EQ(d.object("numericText").typeId(), QMetaType::QString);
    // Integer reads do not parse text: "42" was stored as a string, and with no registered default
    // the result is 0 rather than 42.
    EXPECT_EQ(d.integer("numericText"), 0);
}

TEST_F(DefaultsFixture, RegisteredDefaultsApplyUntilTheUserSetsAKey)
{
    Defaults d(path());
    // Registered defaults answer reads but do not count as stored, which is why contains() stays
    // false below while boolValue() is already true.
    d.registerDefaults({{"sshShareLogin", true}, {"grokScreenContext", false}, {"fontSize", 12.0}});
    EXPECT_TRUE(d.boolValue("sshShareLogin"));
    EXPECT_FALSE(d.contains("sshShareLogin"));
    // The stored value is deliberately the opposite of the default: an explicit false must win
    // over a registered true, and removing the key must bring the true back.
    d.set("sshShareLogin", false);
    EXPECT_TRUE(d.contains("sshShareLogin"));
    EXPECT_FALSE(d.boolValue("sshShareLogin"));
    d.remove("sshShareLogin");
    EXPECT_TRUE(d.boolValue("sshShareLogin"));
    EXPECT_DOUBLE_EQ(d.doubleValue("fontSize"), 12.0);
    EXPECT_FALSE(d.object("neverSet").isValid());
}

TEST_F(DefaultsFixture, WrongTypedValuesReadAsTheDefault)
{
    Defaults d(path());
    d.registerDefaults({{"clock24", true}, {"drawerWidth", 320}});
    d.set("clock24", QStringLiteral("yes please"));
    // The list cannot be read as a number, so integer() falls back to 320, yet it stays stored:
    // stringList() on the same key still returns it.
    d.set("drawerWidth", QStringList{"x"});
    EXPECT_TRUE(d.boolValue("clock24"));
    EXPECT_EQ(d.integer("drawerWidth"), 320);
    EXPECT_EQ(d.string("missing"), QString());
    EXPECT_EQ(d.stringList("drawerWidth"), QStringList{"x"});
}

// Of five calls three change something: the first "a", then "b", then the first removal. Setting
// "a" again and removing a key that is already gone must stay silent, which gives the count of 3.
TEST_F(DefaultsFixture, ChangedFiresOncePerRealChange)
{
    Defaults d(path());
    QSignalSpy spy(&d, &Defaults::changed);
    d.set("theme", QStringLiteral("a"));
    d.set("theme", QStringLiteral("a"));
    d.set("theme", QStringLiteral("b"));
    d.remove("theme");
    d.remove("theme");
    // A fatal check, since the at(0) that follows would be out of range on an empty spy.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), "theme");
}

TEST_F(DefaultsFixture, UnreadableFileIsKeptAsideNotLost)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text stops short of valid JSON, yet holds a recognisable value to look for later.
        // The file closes at the end of this scope, so the bytes are on disk before the store
        // opens it.
        f.write("{ \"theme\": \"mine\", broken");
    }
    {
        Defaults d(path());
        EXPECT_EQ(d.string("theme"), QString());
        d.set("fontSize", 14);
        d.sync();
    }
    // The suffix after "unreadable-" is left open by the wildcard; what matters is that exactly
    // one copy exists, even though loading was followed by a set and a sync.
    const QStringList aside = QDir(dir.path()).entryList({"settings.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("\"mine\""));
}

TEST_F(DefaultsFixture, SyncReportsAFileThatCannotBeWritten)
{
    Defaults ok(path());
    ok.set("theme", QStringLiteral("a"));
    EXPECT_TRUE(ok.sync());

    // A folder where the file should be: nothing can be written there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.json")));
    Defaults blocked(dir.filePath(QStringLiteral("blocked.json")));
    blocked.set("theme", QStringLiteral("b"));
    EXPECT_FALSE(blocked.sync());
}

// A config folder that cannot be written: every change still applies for the session, and the
// failure is told once, not once per change.
TEST_F(DefaultsFixture, AFailedWriteIsReportedOnce)
{
    // A plain file where the folder should be stops even root.
    QFile plain(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    Defaults d(dir.filePath(QStringLiteral("config/QuorTerm.json")));
    // The spy is attached before the first set, so a failure signal cannot slip past however early
    // the write is tried.
    QSignalSpy failed(&d, &Defaults::syncFailed);
    d.set("theme", QStringLiteral("a"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return failed.size() == 1; }));
    d.set("theme", QStringLiteral("b"));
    d.remove("theme");
    d.set("font", 12);
    TestLoop::flush();
    // The return value and the signal are separate: sync() still answers false for every failed
    // attempt asked about here, while the signal count stays at 1.
    EXPECT_FALSE(d.sync());
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().first().toString(), d.fileName());
    EXPECT_EQ(d.integer("font"), 12);

    // The counterpart with a writable folder: the file appears without an explicit sync() and no
    // failure is signalled, so the signal above is tied to the failed write and not to setting a
    // value.
    Defaults fine(path());
    QSignalSpy fineFailed(&fine, &Defaults::syncFailed);
    fine.set("theme", QStringLiteral("a"));
    TestLoop::flush();
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_TRUE(fineFailed.isEmpty());
}

// A file that does not parse is kept aside and written over: that write is no failure.
TEST_F(DefaultsFixture, WritingOverAnUnreadableFileIsNoFailure)
{
    // Two ways to be unusable: the first text is valid JSON but an array instead of an object, the
    // second is no JSON at all. Each round overwrites what the previous round left in the same
    // file.
    for (const char* content : {"[1,2,3]", "{ \"theme\": broken"}) {
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        Defaults d(path());
        QSignalSpy failed(&d, &Defaults::syncFailed);
        d.set("theme", QStringLiteral("kept"));
        TestLoop::flush();
        EXPECT_TRUE(d.sync()) << content;
        EXPECT_TRUE(failed.isEmpty()) << content;
        // A temporary second instance reads the file while d is still alive, which shows that the
        // value reached the disk.
        EXPECT_EQ(Defaults(path()).string("theme"), QStringLiteral("kept")) << content;
    }
}

// Comparing only the converted values could treat false, "false" and 0 as the same and skip the
// write. The last check asks only that the text is gone, not which type a number gets.
TEST_F(DefaultsFixture, AChangeOfTypeIsAChange)
{
    Defaults d(path());
    d.set("flag", false);
    d.set("flag", QStringLiteral("false"));
    EXPECT_EQ(d.object("flag").typeId(), QMetaType::QString);
    d.set("flag", 0);
    EXPECT_TRUE(d.object("flag").typeId() != QMetaType::QString);
}

// Out-of-range numbers stop at the nearest qint64 limit, and fractions are cut towards zero, so
// -3.9 gives -3. The "exact" value is 2^53 + 1, which a double cannot hold: a detour through one
// would return 9007199254740992.
TEST_F(DefaultsFixture, NumbersBeyondTheWholeNumberRangeAreClamped)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"huge": 88888888888888888888888888888883, "tiny": -1e300, "edge": 9223372036854775807,
                   "fraction": -3.9, "exact": 9007199254740993})");
    file.close();
    Defaults d(path());
    struct Case {
        const char* key;
        qint64 expected;
    };
    const Case cases[] = {
        {"huge", std::numeric_limits<qint64>::max()},
        {"tiny", std::numeric_limits<qint64>::min()},
        {"edge", std::numeric_limits<qint64>::max()},
        {"fraction", -3},
        {"exact", 9007199254740993},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.integer(c.key), c.expected) << c.key;
}

// Nothing is kept under the empty key: reads give nothing, a write or removal changes nothing (not even
// the other keys, which QSettings would remove all at once for an empty key), and none of it floods
// the log with warnings.
TEST_F(DefaultsFixture, TheEmptyKeyHoldsNothingAndChangesNothing)
{
    Defaults d(path());
    d.set("theme", QStringLiteral("neonNoir"));
    // A message handler is a plain function pointer, so its lambda cannot capture; a static local
    // can be used without capturing. It is reset by hand because it outlives a single run of the
    // test.
    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString&) { warnings += type != QtDebugMsg; });
    // Created after "theme" was set, so that change is not counted and the expected total is 0.
    QSignalSpy changed(&d, &Defaults::changed);
    EXPECT_FALSE(d.contains(QString()));
    EXPECT_FALSE(d.object(QString()).isValid());
    EXPECT_FALSE(d.boolValue(QString()));
    EXPECT_EQ(d.string(QString()), QString());
    d.set(QString(), 5);
    d.remove(QString());
    // The handler is global to the process, so the previous one is put back before the checks
    // report anything.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(d.contains(QString()));
    EXPECT_EQ(d.string("theme"), "neonNoir");
}
