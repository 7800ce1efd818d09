/*
 * Connects a terminal view to the session log and to link handling. The view holds its session
 * weakly and locks it for each use, so it does not keep the session alive. Output runs from the
 * base class through the tap into the log, while a link passes the policy and then the opener, and
 * may come back as a toast.
 */
#include "ui/sessionlog/LoggingTerminalView.h"

#include "core/shell/LinkOpener.h"
#include "core/shell/LinkPolicy.h"
#include "core/shell/SessionContext.h"
#include "core/term/SessionLog.h"
#include "ui/term/TermSession.h"

LoggingTerminalView::LoggingTerminalView(QWidget* parent, GlyphAtlasStore* atlases, Clipboard* clipboard)
    : TerminalView(parent, atlases, clipboard)
{
}

LoggingTerminalView::~LoggingTerminalView()
{
    // Drops the lambda that holds raw pointers to the log while the TerminalView part still
    // exists.
    setRawOutputTap({});
}

TerminalView* LoggingTerminalView::make(TermSession& session, SessionLog& log, LinkOpener& links, QWidget* parent,
                                        GlyphAtlasStore* atlases, SessionContext* mainTab, Clipboard* clipboard)
{
    auto* view = new LoggingTerminalView(parent, atlases, clipboard);
    view->setSession(session.weak_from_this());
    view->setLinkOpener(&links);
    view->setMainTab(mainTab);
    // Comes after setSession(), since the tap copies the session's id once and a later session
    // would not change the tag.
    view->installSessionTap(log);
    return view;
}

void LoggingTerminalView::setSession(std::weak_ptr<TermSession> session)
{
    m_session = std::move(session);
}

void LoggingTerminalView::installSessionTap(SessionLog& log)
{
    std::optional<QUuid> id;
    if (const std::shared_ptr<TermSession> s = m_session.lock())
        id = s->id();
    // Reader thread: while nothing is logged this costs one lock and one read per chunk.
    setRawOutputTap([flag = &log.capturing(), log = &log, id](const char* data, size_t size) {
        if (!flag->value())
            return;
        log->feed(QByteArray(data, qsizetype(size)), id);
    });
}

void LoggingTerminalView::openLink(const QString& text, const QMap<QString, QString>&)
{
    if (!m_opener)
        return;
    const std::optional<QString> toast = m_opener->follow(LinkPolicy::decide(text));
    if (!toast)
        return;
    // The locked pointer keeps the session, and so its context, alive until the toast is shown.
    const std::shared_ptr<TermSession> s = m_session.lock();
    if (SessionContext* target = s ? &s->ctx() : m_mainTab.data())
        target->showToast(*toast, linkToastSeconds);
}
