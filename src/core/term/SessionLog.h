#pragma once
// Recording one tab's output to a plain-text file. One log at a time; it belongs to the tab that was
// current when it started and ignores every other tab. Files are named by user, host and start time,
// begin with a commented header, and hold the tab's output stripped of escape sequences, one finished
// line at a time. Logs go to the folder the user chose (its path kept in the settings) or to the
// default folder under Documents; folders are made 0700 and files 0600.
//
// Main thread, except feed() and capturing(), which the terminal's reader thread calls: the flag is
// read for every chunk, and chunks go straight to the writer thread, never through the GUI thread.
#include "core/term/CaptureFlag.h"
#include "core/term/SessionLogWriter.h"

#include <QCalendar>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <optional>

class Defaults;
class LinkOpener;
class SessionContext;

class SessionLog : public QObject {
    Q_OBJECT
public:
    // The chosen folder's absolute path; absent while the default folder is used.
    static inline const QString folderKey = QStringLiteral("quorterm.logFolderBookmark");
    static constexpr qsizetype maxNamePartLength = 48;
    static constexpr double sizeRefreshSeconds = 1.0;
    // How long quitting waits for the writer to put the last lines on disk.
    static constexpr int quitFlushTimeoutMs = 5000;

    // The focused tab: its identifier (none logs output from any tab) and its model, which gets the
    // toasts (none: they are not shown).
    struct Source {
        std::optional<QUuid> id;
        QPointer<SessionContext> model;
    };
    using SourceProvider = std::function<Source()>;

    // What start() reads of the machine; each absent function has the system's answer.
    struct Environment {
        std::function<QString()> loginName;
        std::function<QString()> localHost; // used when the tab reports no ssh host
        std::function<QDateTime()> now;     // local time
    };

    // `focused` is asked when a log starts (it logs that tab) and whenever a toast is due; the
    // application answers with its current tab.
    SessionLog(Defaults& defaults, LinkOpener& opener, SourceProvider focused, Environment environment = {},
               QObject* parent = nullptr);
    // Closes a running log, pending line included.
    ~SessionLog() override;

    bool enabled() const { return m_enabled; }
    const QString& fileName() const { return m_fileName; }
    const QString& folderPath() const { return m_folderPath; }
    qint64 sizeBytes() const { return m_sizeBytes; }
    const std::optional<QUuid>& sourceID() const { return m_sourceID; }

    // Stops any log, then logs the current tab into a new file (or appends to one of the same name).
    void start();
    // Writes the pending line, closes the file; toast "Logging stopped" when a log was running.
    void stop();
    // stop() while a log runs, else start(): the button, the menu, the palette and the settings.
    void toggle();

    // Any thread. Output of a tab; dropped unless a log runs and it is the logged tab's (or nobody's).
    void feed(QByteArray bytes, std::optional<QUuid> from);
    // Read by the taps for every chunk: false means "do not even copy".
    CaptureFlag& capturing() { return m_capturing; }

    // The user picked a folder: keep it and move a running log there. An empty or relative path
    // changes nothing.
    void useFolder(const QString& path);
    // Shows the folder in use in the file manager, creating it first.
    void openFolder();
    // Picks up a changed folder setting; a running log continues as a new file in the new folder.
    void folderChanged();
    // The folder in use; none with `error` set when the stored setting is not a usable folder path.
    std::optional<QString> resolveFolder(QString* error = nullptr) const;
    bool usesCustomFolder() const;
    // "" unless a log runs; else the running log's folder joined with fileName.
    QString currentPath() const;
    static QString defaultFolder();

    // Waits until everything handed to the writer so far is on disk (tests, quitting).
    bool waitForWriter(int timeoutMs) { return m_writer.waitIdle(timeoutMs); }

    // ---- names and header (SessionLogNames.cpp) ----
    // Letters, numbers, "-" and "."; every other run becomes one "_"; at most `maxLength` characters;
    // no "_" at either end; `fallback` when nothing is left.
    static QString sanitize(const QString& s, const QString& fallback, qsizetype maxLength);
    // user_host_YYYY-MM-DD_HHMMSS.txt
    static QString makeFilename(const QString& user, const QString& host, const QDateTime& at,
                                const QCalendar& calendar = QCalendar());
    // The seven header lines, each ended by a line feed, the last one empty. User and host appear as
    // given except for control and line-separator characters, which could forge header lines.
    static QString header(const QString& user, const QString& host, const QDateTime& at,
                          const QCalendar& calendar = QCalendar());

signals:
    void changed();

private:
    void fail(const Source& source, const QString& reason);
    void writeFailed(quint64 generation, const QString& reason);
    void finish(bool announce);
    void refreshSize();

    Defaults& m_defaults;
    LinkOpener& m_opener;
    Environment m_environment;
    SourceProvider m_focused;

    bool m_enabled = false;
    QString m_fileName;
    QString m_folderPath;
    qint64 m_sizeBytes = 0;
    std::optional<QUuid> m_sourceID;
    quint64 m_generation = 0; // of the running log; a late write failure of an older one is ignored
    QTimer m_sizeTimer;
    CaptureFlag m_capturing;
    SessionLogWriter m_writer; // last: its thread may report into the members above until it is joined
};
