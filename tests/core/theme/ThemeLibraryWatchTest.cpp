/*
 * Changes files behind a running ThemeLibrary and checks that it notices by itself. The fixture
 * starts the library, a test then alters the folder, and the event loop has to run before the
 * watch can report the change and the delayed reload can follow. Tests therefore wait for a
 * condition with a time limit, or spin the loop for a few reload delays when they must show that
 * nothing more happens. Revisions are noted before a change so that the reload it causes can be
 * told apart.
 */
#include "LibraryTestSupport.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QSignalSpy>

// The folder watch and its delayed reload need an event loop.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

namespace {

// Generous: the watch answers in about a third of a second, a loaded machine may take longer.
constexpr int kWatchTimeoutMs = 10000;

struct LibraryWatchTest : LibraryTest {
    void SetUp() override
    {
        // The base fixture goes first because the library used on the next line comes from it. If
        // the watch is not running, the fatal check below keeps the test body from being run.
        LibraryTest::SetUp();
        library->start();
        ASSERT_TRUE(library->isWatching());
    }

    // The revision is passed by value, so it stays fixed while the library moves on during the
    // wait.
    bool waitForRevisionAbove(qint64 revision)
    {
        return TestLoop::waitUntil([&] { return library->revision() > revision; }, kWatchTimeoutMs);
    }
};

} // namespace

TEST_F(LibraryWatchTest, AFileCopiedInFromOutsideAppears)
{
    QSignalSpy revisions(library.get(), &ThemeLibrary::revisionChanged);
    const QString outside = root.filePath(QStringLiteral("outside.quortheme"));
    put(outside, themeDocument(QStringLiteral("visitor"), QStringLiteral("Visitor")));

    ASSERT_TRUE(QFile::copy(outside, themePath(QStringLiteral("visitor.quortheme"))));

    // Waits for the theme itself and not for the next revision, since a reload may happen while
    // the copy is still incomplete. For the same reason the number of revisions below has just a
    // lower bound.
    ASSERT_TRUE(
        TestLoop::waitUntil([this] { return catalog().find(QStringLiteral("visitor")).has_value(); }, kWatchTimeoutMs));
    EXPECT_GE(revisions.count(), 1);
    EXPECT_EQ(loaded(QStringLiteral("visitor")).name, QStringLiteral("Visitor"));
}

TEST_F(LibraryWatchTest, ABrokenFileDroppedInShowsInErrorsAndLeavesWhenRemoved)
{
    putTheme(QStringLiteral("broken.quortheme"), "{ \"schema\": 1");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return library->errors().contains(QStringLiteral("broken.quortheme")); },
                                    kWatchTimeoutMs));
    EXPECT_TRUE(
        library->errors().value(QStringLiteral("broken.quortheme")).startsWith(QStringLiteral("Not valid JSON: ")));

    ASSERT_TRUE(QFile::remove(themePath(QStringLiteral("broken.quortheme"))));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return library->errors().isEmpty(); }, kWatchTimeoutMs));
}

TEST_F(LibraryWatchTest, ABurstOfChangesIsReadOnce)
{
    const qint64 before = library->revision();
    // All of this happens before the loop runs again, so the watch sees one burst.
    putTheme(QStringLiteral("one.quortheme"), themeDocument(QStringLiteral("one")));
    putTheme(QStringLiteral("two.quortheme"), themeDocument(QStringLiteral("two")));
    putTheme(QStringLiteral("temp.quortheme"), themeDocument(QStringLiteral("temp")));
    ASSERT_TRUE(
        QFile::rename(themePath(QStringLiteral("temp.quortheme")), themePath(QStringLiteral("three.quortheme"))));

    ASSERT_TRUE(waitForRevisionAbove(before));
    // Spinning well past the delay gives a second reload time to show up, which would push the
    // revision to before + 2.
    TestLoop::spin(3 * ThemeLibrary::reloadDelayMs);
    EXPECT_EQ(library->revision(), before + 1);
    // The renamed file keeps the id from its JSON, temp, but sorts under its new name: one, three,
    // two gives one, temp, two.
    EXPECT_EQ(idsOf(catalog().user()), (std::vector<std::string>{"one", "temp", "two"}));
}

TEST_F(LibraryWatchTest, AFileRewrittenInPlaceIsReadAgain)
{
    putTheme(QStringLiteral("mine.quortheme"), themeDocument(QStringLiteral("mine"), QStringLiteral("Before")));
    // Reloading directly makes the theme available to loaded() without waiting for the watch.
    library->reload();
    // An atomic save puts a new file in the old one's place; the watch must follow it.
    CyberTheme mine = loaded(QStringLiteral("mine"));
    mine.name = QStringLiteral("Saved");
    ASSERT_TRUE(library->save(mine).ok());
    // The argument is taken after save() has returned, so this waits for a reload that comes later
    // than anything save() did itself.
    ASSERT_TRUE(waitForRevisionAbove(library->revision()));
    // Lets reloads still pending from the save finish, so that the revision noted next is not
    // raised by them.
    TestLoop::spin(2 * ThemeLibrary::reloadDelayMs);
    const qint64 before = library->revision();

    // Truncate and write the same file, as editors that save in place do.
    putTheme(QStringLiteral("mine.quortheme"), themeDocument(QStringLiteral("mine"), QStringLiteral("After")));

    ASSERT_TRUE(waitForRevisionAbove(before));
    // Truncating and writing can be seen as separate changes, so the first new revision need not
    // hold the final name yet.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return loaded(QStringLiteral("mine")).name == QStringLiteral("After"); },
                                    kWatchTimeoutMs));
}

TEST_F(LibraryWatchTest, TheOverridesFolderIsWatchedOnceItExists)
{
    const qint64 before = library->revision();
    ASSERT_TRUE(QDir().mkpath(library->overridesFolder()));
    // Creating the folder is itself a change in the watched themes folder. Waiting for the reload
    // it causes gives the library the chance to start watching the new folder before a file is put
    // there.
    ASSERT_TRUE(waitForRevisionAbove(before));

    CyberTheme edited = builtIn(QStringLiteral("matrix"));
    edited.name = QStringLiteral("Edited Rain");
    putOverride(QStringLiteral("matrix.quortheme"), ThemeCodec::encode(edited).value());

    ASSERT_TRUE(
        TestLoop::waitUntil([this] { return catalog().isModified(QStringLiteral("matrix")); }, kWatchTimeoutMs));
    EXPECT_EQ(catalog().find(QStringLiteral("matrix"))->name, QStringLiteral("Edited Rain"));
}

TEST_F(LibraryWatchTest, StartingAgainReloadsWithOneWatch)
{
    putTheme(QStringLiteral("mine.quortheme"), themeDocument(QStringLiteral("mine")));
    const qint64 before = library->revision();
    library->start();
    // The loop has not run since the revision was noted, so the increase by one comes from start()
    // itself and not from the watch.
    EXPECT_EQ(library->revision(), before + 1);
    EXPECT_TRUE(catalog().find(QStringLiteral("mine")).has_value());
    // A leftover second watcher would answer each change twice. The removal below then shows that
    // the remaining one works.
    EXPECT_EQ(library->findChildren<QFileSystemWatcher*>().size(), 1);

    ASSERT_TRUE(QFile::remove(themePath(QStringLiteral("mine.quortheme"))));
    EXPECT_TRUE(
        TestLoop::waitUntil([this] { return !catalog().find(QStringLiteral("mine")).has_value(); }, kWatchTimeoutMs));
}

TEST_F(LibraryWatchTest, TheLibraryIsNotWatchingAFolderItCannotCreate)
{
    const QString blocker = root.filePath(QStringLiteral("file-not-folder"));
    put(blocker, "x");
    // The parent of this folder is a regular file, so the folder cannot be created. start() still
    // does its reload, and the absent folder counts as an empty library without errors.
    ThemeLibrary blocked(blocker + QStringLiteral("/Themes"));
    blocked.start();
    EXPECT_FALSE(blocked.isWatching());
    EXPECT_EQ(blocked.revision(), 1);
    EXPECT_TRUE(blocked.errors().isEmpty());
}
