/*
 * Drives a real SessionLog against files in a temporary directory, with the settings, focused tab,
 * login name, host name and clock supplied by the test. LogWorld holds these parts; a test stores
 * a folder, calls start(), feeds terminal bytes and calls stop(), then compares the file's text,
 * the log's state and the toasts. Bytes reach the file through a writer that may lag behind
 * feed(), so tests wait for it before reading, or wait until sizeBytes() or enabled() changes. The
 * expected name and header come from shared constants that match LogWorld's user, host and
 * starting time.
 */
#include "core/term/SessionLog.h"

#include "core/shell/LinkOpener.h"
#include "core/shell/ScopedEnv.h"
#include "core/shell/SessionContext.h"
#include "platform/Defaults.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Replaces the real opener, so that openFolder() can be checked without starting a file manager.
class RecordingOpener : public LinkOpener {
public:
    // Kept in call order and compared as a whole list, so an extra opening fails the test as well.
    QList<QUrl> opened;
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    // Reports success but records nothing: a log that called this instead of open() would leave
    // `opened` empty and be noticed.
    bool reveal(const QUrl&) override { return true; }
};

const QDateTime kStart(QDate(2026, 3, 1), QTime(14, 25, 1));
// Spelled out instead of built with makeFilename(), so the tests compare the log's choice with
// fixed text.
const QString kFileName = QStringLiteral("first_last_My_Mac_2_2026-03-01_142501.txt");
// Must stay below kStart: within one source file, globals are initialized in the order they are
// defined, and this one reads kStart.
const QString kHeader = SessionLog::header(QStringLiteral("first last"), QStringLiteral("My Mac (2)"), kStart);

// A log with its own settings file, folders, clock and tabs. `tab` is focused when the test begins;
// focusOther() moves the focus to `active`, as a user switching tabs does.
struct LogWorld {
    // Comes first because `defaults` takes its path from it. Members are destroyed in reverse
    // order, so the directory outlives everything that may still use a file in it.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    RecordingOpener opener;
    SessionContext tab;    // the tab that is current when the log starts
    SessionContext active; // the tab focused after focusOther()
    QUuid tabID = QUuid::createUuid();
    // Pairs the id that feed() is matched against with the context that shows the toasts. It has
    // to follow `tabID` and `tab`, which its initializer uses.
    SessionLog::Source focused{tabID, &tab};
    // Tests assign to this to move the clock. One second more is enough for a different file name,
    // so no test has to sleep.
    QDateTime now = kStart;
    // Declared last and so destroyed first, while the settings, opener and tabs it was given still
    // exist.
    std::unique_ptr<SessionLog> log;

    LogWorld()
    {
        SessionLog::Environment environment;
        environment.loginName = [] { return QStringLiteral("first last"); };
        environment.localHost = [] { return QStringLiteral("My Mac (2)"); };
        // Captures the world and not a copy of the time, so a later change to `now` reaches the
        // log.
        environment.now = [this] { return now; };
        log = std::make_unique<SessionLog>(
            defaults, opener, [this] { return focused; }, environment);
    }

    // The new id differs from tabID, so the newly focused tab is not the one being logged.
    void focusOther() { focused = {QUuid::createUuid(), &active}; }

    // Builds a path inside the temporary directory without creating anything there.
    QString folder(const QString& name = QStringLiteral("logs")) const { return dir.filePath(name); }
    // Stores the text unchecked, which lets the failure tests plant a relative path.
    void useCustomFolder(const QString& path) { defaults.set(SessionLog::folderKey, path); }

    // An empty `from` means output that belongs to no known tab; the overload below sends the
    // bytes as the logged tab's own.
    void feed(const QByteArray& bytes, std::optional<QUuid> from) { log->feed(bytes, from); }
    void feed(const QByteArray& bytes) { log->feed(bytes, tabID); }

    // The file's contents once the writer has caught up.
    QString contents(const QString& path)
    {
        // Without this wait the file could be read while lines are still queued. It is an EXPECT,
        // so the file is read and compared even after a timeout.
        EXPECT_TRUE(log->waitForWriter(20000));
        QFile file(path);
        // The placeholder names the path, so a missing file can't be mistaken for an empty one in
        // a failed comparison.
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing %1>").arg(path);
        return QString::fromUtf8(file.readAll());
    }
};

// Returns 0 when stat fails, which matches none of the modes the tests expect, so a missing file
// shows up as a mismatch.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type bits: a directory's 040700 becomes 0700.
    return info.st_mode & 07777;
}

} // namespace

TEST(SessionLog, StartWritesHeaderAndStopWritesThePendingLine)
{
    LogWorld w;
    // None of the three levels exists yet, so start() has to create them all.
    const QString folder = w.folder(QStringLiteral("a/b/logs"));
    w.useCustomFolder(folder);
    int changes = 0;
    QObject::connect(w.log.get(), &SessionLog::changed, [&] { ++changes; });

    w.log->start();
    ASSERT_TRUE(w.log->enabled());
    EXPECT_GT(changes, 0);
    EXPECT_EQ(w.log->fileName(), kFileName);
    EXPECT_EQ(w.log->folderPath(), folder);
    EXPECT_EQ(w.log->sourceID(), std::optional<QUuid>(w.tabID));
    EXPECT_EQ(w.log->currentPath(), folder + u'/' + kFileName);
    // Counted in UTF-8 bytes, not characters: the dash in the header's last text line is one
    // character but three bytes.
    EXPECT_EQ(w.log->sizeBytes(), kHeader.toUtf8().size());
    EXPECT_EQ(w.tab.toast(), std::optional<QString>(QStringLiteral("Logging \u2192 ") + kFileName + " (this tab)"));

    // Covers four rules at once: colour codes are removed, CR LF ends a line, a lone CR starts the
    // line over so that "100%" replaces "50%", and text without a line feed is held back until
    // stop() writes it and ends the line.
    w.feed("\x1b[32mgreen\x1b[0m line\r\n50%\r100%\r\nunfinished");
    // The logged tab and the focused tab now differ, which shows that the closing toast goes to
    // the focused one.
    w.focusOther();
    w.log->stop();
    EXPECT_FALSE(w.log->enabled());
    EXPECT_EQ(w.log->fileName(), QString());
    EXPECT_EQ(w.log->currentPath(), QString());
    EXPECT_EQ(w.log->sizeBytes(), 0);
    EXPECT_EQ(w.log->sourceID(), std::nullopt);
    EXPECT_EQ(w.active.toast(), std::optional<QString>(QStringLiteral("Logging stopped")));

    // The path is put together by hand because currentPath() is already empty after stop().
    EXPECT_EQ(w.contents(folder + u'/' + kFileName).toStdString(),
              (kHeader + "green line\n100%\nunfinished\n").toStdString());
}

TEST(SessionLog, FoldersAreOwnerOnlyAndFilesToo)
{
    struct Case {
        const char* name;
        bool custom;
        mode_t existingMode; // 0: the folder does not exist yet
        mode_t expectedMode;
    };
    // A custom folder that already exists belongs to the user and keeps its mode, while the
    // default folder is set to 0700 even if it was there before.
    const Case cases[] = {
        {"new custom folder", true, 0, 0700},
        {"existing custom folder keeps its mode", true, 0755, 0755},
        {"new default folder", false, 0, 0700},
        {"existing default folder is narrowed", false, 0755, 0700},
    };
    for (const Case& c : cases) {
        LogWorld w;
        ScopedEnv env;
        const QString home = w.dir.filePath(QStringLiteral("home"));
        // The default folder depends on the environment, so both variables are pointed into the
        // temporary directory.
        env.set("HOME", home.toUtf8());
        env.set("XDG_CONFIG_HOME", w.dir.filePath(QStringLiteral("config")).toUtf8());
        const QString folder = c.custom ? w.folder(QStringLiteral("deep/er/logs")) : SessionLog::defaultFolder();
        // Stops the test before it could create a folder, or change the mode of one, outside the
        // temporary directory.
        ASSERT_TRUE(folder.startsWith(w.dir.path())) << c.name << ": " << folder.toStdString();
        if (c.custom)
            w.useCustomFolder(folder);
        if (c.existingMode) {
            ASSERT_TRUE(QDir().mkpath(folder));
            // The mode mkpath() gives depends on the umask, so the starting mode is set
            // explicitly.
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.existingMode), 0);
        }

        w.log->start();
        ASSERT_TRUE(w.log->enabled()) << c.name;
        EXPECT_EQ(w.log->folderPath(), folder) << c.name;
        EXPECT_EQ(modeOf(folder), c.expectedMode) << c.name;
        EXPECT_EQ(modeOf(folder + u'/' + kFileName), mode_t(0600)) << c.name;
        if (!c.existingMode) { // folders made on the way are private as well
            EXPECT_EQ(modeOf(QFileInfo(folder).path()), mode_t(0700)) << c.name;
        }
        w.log->stop();
    }
}

TEST(SessionLog, SecondStartInTheSameSecondAppendsWithoutAHeader)
{
    LogWorld w;
    w.useCustomFolder(w.folder());
    w.log->start();
    w.feed("first\n");
    w.log->start(); // stops the first log, same user, host and second
    ASSERT_TRUE(w.log->enabled());
    // The size counts the lines the first log still had on their way to the file.
    const qint64 expected = (kHeader + "first\n").toUtf8().size();
    // The size catches up as the writer reports its progress, so the event loop has to run until
    // the expected value appears.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return w.log->sizeBytes() == expected; })) << w.log->sizeBytes();
    w.feed("second\n");
    w.now = kStart.addSecs(1);
    // This start ends the second log, so "second" still goes to the first file. The new name ends
    // in 142502, and that new file gets a header of its own.
    w.log->start();
    w.feed("third\n");
    w.log->stop();

    EXPECT_EQ(w.contents(w.folder() + u'/' + kFileName).toStdString(), (kHeader + "first\nsecond\n").toStdString());
    const QString next = QStringLiteral("first_last_My_Mac_2_2026-03-01_142502.txt");
    EXPECT_EQ(w.contents(w.folder() + u'/' + next).toStdString(),
              (SessionLog::header("first last", "My Mac (2)", w.now) + "third\n").toStdString());
}

TEST(SessionLog, OnlyTheLoggedTabIsWritten)
{
    LogWorld w;
    w.useCustomFolder(w.folder());
    w.feed("before start\n"); // nothing runs yet
    w.log->start();
    w.feed("mine\n", w.tabID);
    // An id other than the source's is dropped, while output without an id, as in the next call,
    // is kept.
    w.feed("other tab\n", QUuid::createUuid());
    w.feed("nobody's\n", std::nullopt);
    w.log->stop();
    w.feed("after stop\n");

    EXPECT_EQ(w.contents(w.folder() + u'/' + kFileName).toStdString(), (kHeader + "mine\nnobody's\n").toStdString());
}

TEST(SessionLog, WithNoFocusedTabItLogsEveryTabAndShowsNoToast)
{
    LogWorld w;
    w.useCustomFolder(w.folder());
    // An empty source has neither id nor context: with no id there is nothing to filter by, and
    // with no context there is nowhere to show a toast.
    w.focused = {};
    w.log->start();
    ASSERT_TRUE(w.log->enabled());
    EXPECT_EQ(w.log->sourceID(), std::nullopt);
    w.feed("one tab\n", QUuid::createUuid());
    w.feed("another\n", QUuid::createUuid());
    w.log->stop();
    EXPECT_EQ(w.tab.toast(), std::nullopt);
    EXPECT_EQ(w.active.toast(), std::nullopt);
    EXPECT_EQ(w.contents(w.folder() + u'/' + kFileName).toStdString(), (kHeader + "one tab\nanother\n").toStdString());
}

TEST(SessionLog, TabReportingSshLogsUnderTheRemoteHost)
{
    LogWorld w;
    w.useCustomFolder(w.folder());
    // The reported host replaces the local one in both the file name and the header; the user part
    // stays the local login name.
    w.tab.setSshHost(QStringLiteral("db01.example.net"));
    w.log->start();
    EXPECT_EQ(w.log->fileName(), QStringLiteral("first_last_db01.example.net_2026-03-01_142501.txt"));
    w.log->stop();
    const QString text = w.contents(w.folder() + QStringLiteral("/first_last_db01.example.net_2026-03-01_142501.txt"));
    // The line feeds around the text make sure it is a whole header line and not part of another.
    EXPECT_TRUE(text.contains(QStringLiteral("\n# Host: db01.example.net\n"))) << text.toStdString();
}

TEST(SessionLog, StartResetsTheStripper)
{
    LogWorld w;
    w.useCustomFolder(w.folder());
    w.log->start();
    // The title sequence has no terminator. If its state outlived stop(), the next log's "fresh"
    // would be swallowed as more title text.
    w.feed("half a title \x1b]0;never ended");
    w.log->stop();
    w.now = kStart.addSecs(5);
    w.log->start();
    w.feed("fresh\n");
    // Taken before stop(), which clears the path.
    const QString file = w.log->currentPath();
    w.log->stop();
    // The header ends with an empty line, so this also shows that nothing stands between it and
    // the first logged line.
    EXPECT_TRUE(w.contents(file).endsWith(QStringLiteral("\n\nfresh\n")));
}

TEST(SessionLog, StartFailuresLeaveLoggingOff)
{
    struct Case {
        const char* name;
        // Runs before start(). An ASSERT inside one of these lambdas leaves just the lambda, not
        // the test.
        std::function<void(LogWorld&)> arrange;
        QString reasonPart;
    };
    const Case cases[] = {
        {"stored folder is not a path", [](LogWorld& w) { w.useCustomFolder(QStringLiteral("relative/logs")); },
         "not a usable folder path"},
        {"stored folder is not text", [](LogWorld& w) { w.defaults.set(SessionLog::folderKey, 42); },
         "not a usable folder path"},
        {"folder under a file",
         [](LogWorld& w) {
             // A regular file in the place of the parent folder makes creating "plain/logs"
             // impossible.
             QFile file(w.folder(QStringLiteral("plain")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             w.useCustomFolder(w.folder(QStringLiteral("plain/logs")));
         },
         "Cannot create the folder"},
        {"log name taken by a folder",
         [](LogWorld& w) {
             w.useCustomFolder(w.folder());
             // The folder itself is usable here; it is opening the file for writing that fails,
             // because a directory has its name.
             ASSERT_TRUE(QDir().mkpath(w.folder() + u'/' + kFileName));
         },
         "Cannot open"},
        {"log name is a dangling link",
         [](LogWorld& w) {
             w.useCustomFolder(w.folder());
             ASSERT_TRUE(QDir().mkpath(w.folder()));
             // The link's target does not exist. Starting has to fail instead of creating a file
             // wherever the link points.
             ASSERT_TRUE(QFile::link(w.folder(QStringLiteral("gone")), w.folder() + u'/' + kFileName));
         },
         "Cannot open"},
    };
    for (const Case& c : cases) {
        LogWorld w;
        c.arrange(w);
        w.log->start();
        EXPECT_FALSE(w.log->enabled()) << c.name;
        EXPECT_FALSE(w.log->capturing().value()) << c.name;
        EXPECT_EQ(w.log->fileName(), QString()) << c.name;
        // An ASSERT, because the next line dereferences the toast.
        ASSERT_TRUE(w.tab.toast()) << c.name;
        const QString toast = *w.tab.toast();
        EXPECT_TRUE(toast.startsWith(QStringLiteral("Logging failed: "))) << toast.toStdString();
        EXPECT_TRUE(toast.contains(c.reasonPart)) << toast.toStdString();
        EXPECT_TRUE(toast.endsWith(QStringLiteral(" \u2014 Settings \u25B8 Logging to pick a folder")))
            << toast.toStdString();
        // `tab` still holds the failure toast, so the focus moves to a tab where a new toast would
        // be noticed.
        w.focusOther();
        w.log->stop(); // nothing ran: no "Logging stopped"
        EXPECT_EQ(w.active.toast(), std::nullopt) << c.name;
    }
}

TEST(SessionLog, WriteErrorIsReportedAsAFailure)
{
    LogWorld w;
    w.useCustomFolder(w.folder());
    ASSERT_TRUE(QDir().mkpath(w.folder()));
    // Every write to /dev/full fails with "No space left on device".
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), w.folder() + u'/' + kFileName));
    // A Qt message handler is a plain function pointer, so the lambda can't capture anything; a
    // static list is reachable without a capture.
    static QStringList messages;
    // The static list survives when the test is repeated within one process.
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { messages.append(message); });

    w.log->start();
    // Opening the device succeeds, so logging is on at first; the error comes with the write.
    ASSERT_TRUE(w.log->enabled());
    w.focusOther();
    w.feed("this line cannot be written\n");
    const bool stopped = TestLoop::waitUntil([&] { return !w.log->enabled(); });
    // Put back before any ASSERT can leave the test, or later tests would run with this handler.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(stopped);
    EXPECT_FALSE(w.log->capturing().value());
    ASSERT_TRUE(w.active.toast());
    EXPECT_TRUE(w.active.toast()->startsWith(QStringLiteral("\u2717 "))) << w.active.toast()->toStdString();
    EXPECT_TRUE(w.active.toast()->contains(QStringLiteral("No space left on device")));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("QuorTerm SessionLog: write to ") + kFileName))
        << messages.last().toStdString();

    // The log can be started again once the cause is gone.
    ASSERT_TRUE(QFile::remove(w.folder() + u'/' + kFileName));
    w.log->start();
    EXPECT_TRUE(w.log->enabled());
    w.log->stop();
}

TEST(SessionLog, QuittingWritesThePendingLine)
{
    LogWorld w;
    w.useCustomFolder(w.folder());
    w.log->start();
    const QString file = w.log->currentPath();
    w.feed("done\nprompt$ no newline yet");
    // quit() has no effect before the event loop runs, so a zero timer calls it from inside
    // exec().
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec(); // returns at once, announcing the quit

    // Nothing called stop() here: the log has ended itself because the application is quitting.
    EXPECT_FALSE(w.log->enabled());
    QFile read(file); // no waiting for the writer: quitting has done that
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(read.readAll()).toStdString(),
              (kHeader + "done\nprompt$ no newline yet\n").toStdString());
}

TEST(SessionLog, ChangingTheFolderMovesTheRunningLog)
{
    LogWorld w;
    w.useCustomFolder(w.folder(QStringLiteral("one")));
    QStringList toasts; // every toast the focused tab shows
    // A context holds one toast at a time and the restart replaces "Logging stopped" at once, so
    // the toasts are collected from the signal. The check skips changes that clear the toast.
    QObject::connect(&w.tab, &SessionContext::toastChanged, [&] {
        if (w.tab.toast())
            toasts << *w.tab.toast();
    });
    w.log->start();
    w.feed("in one\n");
    // Stores the folder and restarts the running log there. The clock stands still, so both files
    // have the same name and differ by folder.
    w.log->useFolder(w.folder(QStringLiteral("two")));
    EXPECT_TRUE(w.log->enabled());
    EXPECT_EQ(w.log->folderPath(), w.folder(QStringLiteral("two")));
    const QString started = QStringLiteral("Logging \u2192 ") + kFileName + " (this tab)";
    EXPECT_EQ(toasts, (QStringList{started, QStringLiteral("Logging stopped"), started}));
    w.feed("in two\n");
    w.log->stop();

    EXPECT_EQ(w.contents(w.folder(QStringLiteral("one/")) + kFileName).toStdString(),
              (kHeader + "in one\n").toStdString());
    EXPECT_EQ(w.contents(w.folder(QStringLiteral("two/")) + kFileName).toStdString(),
              (kHeader + "in two\n").toStdString());

    // Empty and relative choices change nothing.
    w.log->useFolder(QString());
    w.log->useFolder(QStringLiteral("relative"));
    EXPECT_EQ(w.defaults.string(SessionLog::folderKey), w.folder(QStringLiteral("two")));
}

TEST(SessionLog, ResolvingTheFolder)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        std::optional<QString> expected; // none: an error; "" stands for the default folder
    };
    // Usable paths are cleaned: the trailing slash and the ".." step disappear. Stored text that
    // is empty is an error and does not fall back to the default folder.
    const Case cases[] = {
        {"nothing stored", std::nullopt, QString()},
        {"absolute path", QVariant(QStringLiteral("/srv/logs/")), QStringLiteral("/srv/logs")},
        {"path with dots", QVariant(QStringLiteral("/srv/x/../logs")), QStringLiteral("/srv/logs")},
        {"relative path", QVariant(QStringLiteral("logs")), std::nullopt},
        {"empty text", QVariant(QString()), std::nullopt},
        {"a number", QVariant(7), std::nullopt},
    };
    for (const Case& c : cases) {
        LogWorld w;
        if (c.stored)
            w.defaults.set(SessionLog::folderKey, *c.stored);
        // Any stored value counts as custom, even one that can't be used, such as the number 7.
        EXPECT_EQ(w.log->usesCustomFolder(), c.stored.has_value()) << c.name;
        QString error;
        const std::optional<QString> folder = w.log->resolveFolder(&error);
        if (!c.expected) {
            EXPECT_FALSE(folder) << c.name;
            EXPECT_FALSE(error.isEmpty()) << c.name;
            continue;
        }
        ASSERT_TRUE(folder) << c.name;
        EXPECT_EQ(*folder, c.expected->isEmpty() ? SessionLog::defaultFolder() : *c.expected) << c.name;
    }
}

TEST(SessionLog, OpenFolderCreatesAndShowsTheFolderInUse)
{
    LogWorld w;
    const QString folder = w.folder(QStringLiteral("shown/here"));
    w.useCustomFolder(folder);
    // No log is running and the folder does not exist yet, so openFolder() has to create it before
    // showing it.
    w.log->openFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(w.opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

TEST(SessionLog, SizeFollowsTheWrittenBytes)
{
    LogWorld w;
    w.useCustomFolder(w.folder());
    w.log->start();
    const qint64 headerSize = kHeader.toUtf8().size();
    EXPECT_EQ(w.log->sizeBytes(), headerSize);
    // Of the 19 bytes fed, the two colour codes take 8 and are not counted. The 11 left include
    // two for the accented letter.
    w.feed("caf\xc3\xa9 \x1b[1mbold\x1b[0m\n");
    const qint64 expected = headerSize + qint64(QByteArray("caf\xc3\xa9 bold\n").size());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return w.log->sizeBytes() == expected; })) << w.log->sizeBytes();
    w.log->stop();
}
