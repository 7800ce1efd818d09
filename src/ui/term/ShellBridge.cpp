#include "ui/term/ShellBridge.h"

#include "core/shell/LocalCwd.h"
#include "core/shell/PromptSelection.h"
#include "core/shell/SessionContext.h"
#include "core/shell/ShellOSC.h"
#include "core/system/Clipboard.h"
#include "core/term/ShellSetup.h"
#include "platform/Defaults.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

ShellBridge::ShellBridge(TerminalView* tv, const std::weak_ptr<TermSession>& session, ShellSetup& shell,
                         const ThemeCatalog& catalog, const ActiveWindow& activeWindow, const TabCenter* tabs)
    : m_tv(tv), m_session(session), m_shell(shell), m_catalog(catalog), m_activeWindow(activeWindow), m_tabs(tabs),
      m_detached(std::make_unique<SessionContext>())
{
    m_clock.start();
    if (tv) {
        // Reader thread: filter and decode only, then one queued hop per report, so reports reach
        // handle() in the order the shell sent them. Removing the observer in the destructor waits for a
        // call in progress, so `this` outlives every call.
        m_observation = tv->addEscapeObserver([this](const vt::OscReport& report) {
            if (!ShellBridgeRules::isShellCode(report.code))
                return;
            const qint64 code = report.code;
            const qint64 row = report.cursorRow.value;
            const Clears clears{report.screenClears, report.clearedTop.value};
            QString payload = QString::fromUtf8(report.payload.data(), qsizetype(report.payload.size()));
            QMetaObject::invokeMethod(
                this, [this, code, row, clears, payload = std::move(payload)] { handle(code, payload, row, clears); },
                Qt::QueuedConnection);
        });
    }
    if (const auto s = session.lock())
        m_ledgerJump = connect(&s->ctx(), &SessionContext::quorLedgerJump, this, &ShellBridge::onLedgerJump);
}

ShellBridge::~ShellBridge()
{
    disconnect(m_ledgerJump);
    if (m_tv && m_observation)
        m_tv->removeEscapeObserver(*m_observation);
}

SessionContext& ShellBridge::model() const
{
    if (const auto session = m_session.lock())
        return session->ctx();
    return *m_detached;
}

void ShellBridge::handle(qint64 code, const QString& payload, qint64 row, Clears clears)
{
    const std::optional<ShellEvent> event = ShellOSC::parse(code, payload, ShellSetup::token(), LocalCwd::hostName());
    if (!event)
        return;
    const std::shared_ptr<TermSession> session = m_session.lock();
    SessionContext& ctx = session ? session->ctx() : *m_detached;

    using Kind = ShellEvent::Kind;
    switch (event->kind) {
    case Kind::cwd:
        if (!QFileInfo(event->text).isDir())
            return;
        ctx.setCwdFromOSC(true);
        ctx.setCwd(event->text); // publishes only a change
        break;
    case Kind::currentCommand:
        break; // the tracker masks the line once; the session shows what it keeps (below)
    case Kind::ssh:
        ctx.setSshHost(event->host, event->sshOptions);
        break;
    case Kind::control: {
        qInfo("QuorTerm quor: %s", qUtf8Printable(ShellBridgeRules::describe(event->command)));
        // A verb whose tab has gone is nobody's.
        if (session)
            emit session->ctx().quorControl(event->command);
        return;
    }
    case Kind::rejected:
        if (const auto line = m_rejectedLog.admit(QStringLiteral("QuorTerm: ignored OSC 7717 (%1)").arg(event->text),
                                                  m_clock.elapsed()))
            qInfo("%s", qUtf8Printable(*line));
        return;
    case Kind::promptStart:
        noteRewind(row);
        if (session && session->pendingPromptRestart()) {
            session->setPendingPromptRestart(false);
            // On a later turn, so the tracker has opened the new prompt's record first.
            QTimer::singleShot(0, this, [this] { restartForPromptChange(); });
        }
        break;
    case Kind::promptReady:
        if (session)
            session->setPromptHandlerReady(true);
        qInfo("QuorTerm: native prompt handler ready (pid=%d)", int(ctx.shellPID()));
        break;
    case Kind::outputStart:
        m_clearsAtOutput = clears.count;
        break;
    case Kind::commandEnd:
        // A command that cleared the screen (`clear; make`) printed its output from the screen's top
        // down, above or below the row its start was reported on; the rows shown before are gone.
        if (const auto& running = ctx.tracker().running();
            running && running->started && clears.count != m_clearsAtOutput) {
            noteRewind(clears.top);
            ctx.tracker().outputRestarted(clears.top);
        }
        break;
    case Kind::inputStart:
    case Kind::remoteHost:
        break;
    }

    if (const std::optional<CommandRecord> record = ctx.tracker().handle(*event, row, QDateTime::currentDateTime()))
        longCommandFinished(*record);
    if (event->kind == Kind::currentCommand)
        ctx.setCurrentCommand(ctx.tracker().pendingCommand());
    if (event->kind == Kind::commandEnd)
        ctx.setCurrentCommand(QString());
}

void ShellBridge::restartForPromptChange()
{
    const std::shared_ptr<TermSession> session = m_session.lock();
    if (!session)
        return;
    const QVariant stored = m_shell.ud().object(PromptSelection::key());
    const std::optional<QString> choice =
        stored.typeId() == QMetaType::QString ? std::optional(stored.toString()) : std::nullopt;
    const QString style = m_shell.canonicalPromptStyle(m_catalog, choice);
    ShellSetup::restartShellForPromptChange(m_shell.wouldUseNative(style), *session);
}

void ShellBridge::noteRewind(qint64 promptRow)
{
    const QList<CommandRecord>& records = model().tracker().records();
    for (const CommandRecord& record : records)
        if (ShellBridgeRules::overwrittenBy(record, promptRow))
            m_overwritten.insert(record.id);
    // Ids of records the tracker has dropped can go.
    if (!records.isEmpty() && m_overwritten.size() > records.size()) {
        const qint64 oldest = records.first().id;
        m_overwritten.removeIf([oldest](qint64 id) { return id < oldest; });
    }
}

bool ShellBridge::isStale(const CommandRecord& record) const
{
    return m_overwritten.contains(record.id);
}

bool ShellBridge::userIsWatching() const
{
    if (!m_tv || !m_activeWindow.applicationActive())
        return false;
    QWidget* window = m_tv->window();
    return m_activeWindow.window() == window && window->focusWidget() == m_tv;
}

void ShellBridge::longCommandFinished(const CommandRecord& record)
{
    if (userIsWatching())
        return;
    model().showToast(ShellBridgeRules::longCommandToast(record), ShellBridgeRules::longCommandToastSeconds);
    if (m_tv && !m_activeWindow.applicationActive())
        QApplication::alert(m_tv->window(), 1000); // a short request, not one that stays until the user comes
}

ShellBridge::Held ShellBridge::heldOutput() const
{
    if (!m_tv)
        return {};
    const std::optional<CommandRecord> last = model().tracker().last();
    if (!last || !last->outputRow || !last->endRow || *last->endRow < *last->outputRow || isStale(*last))
        return {};
    const vt::AbsRow start(*last->outputRow);
    const vt::AbsRow to(*last->endRow);
    Held held;
    const std::optional<QStringList> lines =
        m_tv->withTerminal([&](const vt::Terminal& t) -> std::optional<QStringList> {
            // The alternate screen holds another program's text under the same numbers.
            if (t.altScreenActive())
                return std::nullopt;
            // Rows evicted from the scrollback are gone: the copy starts at the oldest row kept. They are
            // counted as rows, since their wrap marks went with them: lines can no longer be told apart.
            held.lostRows = std::max<int64_t>(0, std::min(to, t.firstRow()) - start);
            const vt::AbsRow from = std::max(start, t.firstRow());
            if (from >= to || from >= t.endRow())
                return std::nullopt;
            // Lines as the program printed them: rows the terminal wrapped are joined, as a selection's are.
            const std::string text = t.text(from, std::min(to, t.endRow()), vt::TextJoin::JoinWrapped);
            return QString::fromUtf8(text.data(), qsizetype(text.size())).split(u'\n');
        });
    if (lines)
        held.text = ShellBridgeRules::cleanOutput(*lines);
    return held;
}

std::optional<QString> ShellBridge::lastOutput() const
{
    return heldOutput().text;
}

void ShellBridge::copyLastOutput()
{
    const Held held = heldOutput();
    if (held.text) {
        // The program's clipboard, as the view was handed it.
        if (m_tv)
            m_tv->clipboard().put(*held.text);
        model().showToast(ShellBridgeRules::copiedToast(*held.text, held.lostRows),
                          held.lostRows ? ShellBridgeRules::lostRowsToastSeconds
                                        : ShellBridgeRules::copiedToastSeconds);
        return;
    }
    if (held.lostRows) {
        model().showToast(ShellBridgeRules::lostOutputToast(held.lostRows), ShellBridgeRules::lostRowsToastSeconds);
        return;
    }
    model().showToast(ShellBridgeRules::noOutputToast(m_shell.integrationEnabled()),
                      ShellBridgeRules::noOutputToastSeconds);
}

ShellBridge::VisibleMarks ShellBridge::visibleMarks() const
{
    if (!m_tv)
        return {};
    const TerminalView::Snapshot snap = m_tv->snapshot();
    // A mark belongs to its prompt's row: once the row is erased (`clear`, an erase of the display) the
    // row loses its prompt mark and the gutter mark goes with it, whatever is written there later.
    QList<bool> promptRows(std::max(snap.visibleRows, 0), false);
    const auto [firstRow, alt] = m_tv->withTerminal([&](const vt::Terminal& t) {
        for (qsizetype i = 0; i < promptRows.size(); ++i)
            promptRows[i] = t.rowPromptMark(vt::AbsRow(snap.topRow + i));
        return std::pair(t.firstRow().value, t.altScreenActive());
    });
    VisibleMarks out;
    out.rows = snap.visibleRows;
    if (out.rows > 0)
        out.cell = double(m_tv->sizeForCells(m_tv->columns(), out.rows).height()) / out.rows;
    const auto gone = [&](const CommandRecord& r) {
        const qint64 at = r.promptRow - snap.topRow;
        return isStale(r) || at < 0 || at >= promptRows.size() || !promptRows[at];
    };
    if (!alt) // a full-screen program covers the prompts
        out.marks = ShellBridgeRules::visibleMarks(model().tracker().records(), snap.topRow, out.rows, firstRow, gone);
    return out;
}

void ShellBridge::onLedgerJump(const QVariant& row)
{
    const std::optional<qint64> absolute = ShellBridgeRules::integerRow(row);
    if (!absolute || !m_tv)
        return;
    const qint64 firstRow = m_tv->withTerminal([](const vt::Terminal& t) { return t.firstRow().value; });
    if (*absolute < firstRow)
        return; // evicted: the row would land on other text
    m_tv->scrollToAbsoluteRow(ShellBridgeRules::jumpTop(model().tracker().records(), *absolute, firstRow));
    QWidget* window = m_tv->window();
    window->show();
    window->raise();
    window->activateWindow();
    // The user wants to read or act on that output: the keyboard goes with the eyes.
    const std::shared_ptr<TermSession> session = m_session.lock();
    if (WindowKeyboard* keyboard = m_tabs && session ? m_tabs->keyboard(*session) : nullptr)
        keyboard->toTerminal();
    else
        m_tv->setFocus(Qt::OtherFocusReason); // a view shown without a window of the program's
}
