#pragma once
// The terminal view every tab uses. It hands the child's raw output to the session log while a log
// captures, and decides what a link click in the terminal does (terminal output is untrusted: only
// web and mail links open, files that could run something are only shown in the file manager).
#include "core/shell/SessionContext.h"
#include "ui/term/TerminalView.h"

#include <QPointer>
#include <memory>

class LinkOpener;
class SessionLog;
class TermSession;

class LoggingTerminalView : public TerminalView {
    Q_OBJECT
public:
    explicit LoggingTerminalView(QWidget* parent = nullptr, GlyphAtlasStore* atlases = nullptr,
                                 Clipboard* clipboard = nullptr);
    ~LoggingTerminalView() override;

    // The pane's view maker: a view for `session` with its tap into `log` installed, its links followed
    // through `links`, its GPU glyphs from `atlases`, its copies and pastes through `clipboard`; toasts go
    // to `mainTab` once the session is gone.
    static TerminalView* make(TermSession& session, SessionLog& log, LinkOpener& links, QWidget* parent,
                              GlyphAtlasStore* atlases = nullptr, SessionContext* mainTab = nullptr,
                              Clipboard* clipboard = nullptr);

    // The session whose shell the view shows; none once it is gone.
    std::shared_ptr<TermSession> session() const { return m_session.lock(); }
    void setSession(std::weak_ptr<TermSession> session);

    // Hands output to `log` while it captures, tagged with the session set now (none: any tab). Once
    // per view, after setSession(). `log` must outlive the view (the application's lives for the run).
    void installSessionTap(SessionLog& log);

    // Where link decisions are carried out; none: links are not followed. Not owned.
    void setLinkOpener(LinkOpener* opener) { m_opener = opener; }
    // Who hears about a link once the session is gone (the main tab); none: nobody.
    void setMainTab(SessionContext* mainTab) { m_mainTab = mainTab; }

    static constexpr double linkToastSeconds = 4;

    void openLink(const QString& text, const QMap<QString, QString>& params) override;

private:
    std::weak_ptr<TermSession> m_session;
    LinkOpener* m_opener = nullptr;
    QPointer<SessionContext> m_mainTab;
};
