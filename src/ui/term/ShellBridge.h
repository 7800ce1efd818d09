#pragma once
// The one place where a tab listens to its shell. The terminal hands every OSC report to the bridge on
// its reader thread; the bridge keeps the integration's codes (7, 133, 1337, 7717), moves each to the
// main thread in arrival order, parses it and applies it: the session model, the command ledger with
// its absolute rows, the long-command toast, the prompt-reload handshake and the control verbs
// (the session's quorControl). It also serves the gutter's marks, "copy last output" and the ledger's
// jumps to a command.
//
// Rows are the terminal's absolute rows, captured by the engine when the report was parsed: they do not
// move when the user scrolls or old rows are evicted, and a row the terminal no longer keeps yields
// nothing.
#include "core/shell/LogThrottle.h"
#include "core/term/ShellBridgeRules.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class ActiveWindow;
class SessionContext;
class ShellSetup;
class TabCenter;
class TermSession;
class TerminalView;
class ThemeCatalog;
struct CommandRecord;

class ShellBridge : public QObject {
    Q_OBJECT
public:
    struct VisibleMarks {
        int rows = 0;    // visible terminal rows
        double cell = 0; // height of one row in device-independent pixels; 0 without a view
        QList<ShellBridgeRules::Mark> marks;
        bool operator==(const VisibleMarks&) const = default;
    };

    // `shell` (the registry's shell setup) and `activeWindow` (whether the user looks at `tv`) must outlive
    // the bridge. A prompt change restarts the shell by the prompt style `catalog`'s themes give. `tabs`
    // (none: no registry) knows the keeper of the keyboard of the session's window.
    ShellBridge(TerminalView* tv, const std::weak_ptr<TermSession>& session, ShellSetup& shell,
                const ThemeCatalog& catalog, const ActiveWindow& activeWindow, const TabCenter* tabs = nullptr);
    ~ShellBridge() override;

    // The terminal's count of clears of its whole screen and the absolute row of the screen's top at the
    // latest one, as they stood when a report was parsed.
    struct Clears {
        quint64 count = 0;
        qint64 top = 0;
    };

    // Applies one report of the shell. `row` is the absolute row of the cursor when it was parsed.
    void handle(qint64 code, const QString& payload, qint64 row, Clears clears);
    void handle(qint64 code, const QString& payload, qint64 row) { handle(code, payload, row, Clears{}); }

    // Toasts a command of 10 s or more, unless the user is looking at this terminal, and asks for
    // attention while the application is in the background.
    void longCommandFinished(const CommandRecord& record);

    // The output of the newest finished command, as far as the terminal still holds it: from the first
    // row it printed after any clearing it did, one line per line printed however the rows wrapped it.
    std::optional<QString> lastOutput() const;
    // To the clipboard, with a toast either way; the toast says how many of its first rows are gone.
    void copyLastOutput();

    // The finished commands whose prompt rows are on view.
    VisibleMarks visibleMarks() const;

private:
    struct Held {
        std::optional<QString> text;
        qint64 lostRows = 0; // its first rows that the terminal no longer keeps
    };
    Held heldOutput() const;
    SessionContext& model() const;
    void onLedgerJump(const QVariant& row);
    void restartForPromptChange();
    bool isStale(const CommandRecord& record) const;
    void noteRewind(qint64 promptRow);
    bool userIsWatching() const;

    QPointer<TerminalView> m_tv;
    std::weak_ptr<TermSession> m_session;
    ShellSetup& m_shell;
    const ThemeCatalog& m_catalog;
    const ActiveWindow& m_activeWindow;
    const TabCenter* m_tabs;
    std::optional<int> m_observation;
    QMetaObject::Connection m_ledgerJump;
    // Finished commands whose rows a later prompt has written over (clear, Ctrl-L, a reset).
    QSet<qint64> m_overwritten;
    // The terminal's clear count when the running command started its output.
    quint64 m_clearsAtOutput = 0;
    // Reports with a wrong token: any program can send them, so their log line is rationed.
    LogThrottle m_rejectedLog;
    QElapsedTimer m_clock;
    // What reports change once the session is gone (while it takes its bridge down): nobody shows it.
    std::unique_ptr<SessionContext> m_detached;
};
