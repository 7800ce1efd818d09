#pragma once
// The view of one session's terminal, and the life of that session's shell: it makes the terminal view,
// wires it to the session, the tab registry and a new shell bridge, keeps colours and font in step with
// the theme, waits until the view is shown in a window and wide enough, then starts the login shell
// with the program's environment. It follows the shell's title (its bridge, the directory), writes the exit
// banner when the shell ends and restarts the shell on request (SIGHUP, then SIGKILL 0.6 s later for a
// shell that does not go). The same view, bridge and scrollback serve every shell of the session.
//
//   waiting --(shown, > 100 px wide; or check 41)--> running --(exit)--> exited (banner, alive false)
//                                                      |  ^                  |
//                                       restart: HUP   v  | 0.05 s           | restart action
//                                                    restarting ------------>+--> running
//
// Pieces of other features come in through the TerminalParts it is handed: the session log's view
// subclass, the renderer choices and the start-up intro.
#include "core/theme/CyberTheme.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class TermSession;
class ShellSetup;
class TabCenter;
class TerminalParts;
class TerminalView;

class TerminalPane : public QWidget {
    Q_OBJECT
public:
    // `parts` and `tabs` (the registry the session is entered into) must outlive the session's shell
    // (its restart action keeps them).
    TerminalPane(const std::shared_ptr<TermSession>& session, TabCenter& tabs, TerminalParts& parts,
                 const CyberTheme& theme, double fontSize, bool idle = false, QWidget* parent = nullptr);
    // A session other than the main one leaves the registry with its pane (its shell is hung up).
    ~TerminalPane() override;

    // New values from the host: renderer choices always; colours when the theme changed; the font when
    // its size or family changed.
    void apply(const CyberTheme& theme, double fontSize, bool idle);
    const CyberTheme& theme() const { return m_theme; }
    TerminalParts& parts() const { return m_parts; }
    bool idle() const { return m_idle; }

    // False once the shell has exited (not for a restart); the host sets it back when it restarts.
    bool alive() const { return m_alive; }
    void setAlive(bool alive);
    // A host that shows the exit itself (the main pane's banner): the terminal then only ends the line,
    // so "[Process exited (N)]" is said once.
    void setExitShownByHost(bool shown) { m_exitShownByHost = shown; }

    TerminalView* view() const { return m_view; }
    const std::shared_ptr<TermSession>& session() const { return m_session; }

    // Checks every 0.05 s, holding the view weakly, until the view is shown in a window and wider than
    // 100 px or the count passes 40; then launches. A view that goes away is never launched.
    static void startWhenSized(TerminalView* view, const std::weak_ptr<TermSession>& session, int tries,
                               const QString& themeID, TerminalParts& parts, ShellSetup& setup);
    // Starts the login shell in the view and installs the session's restart action. A shell that cannot
    // be started is reported like one that exited at once, without a code.
    static void launchShell(TerminalView& view, TermSession& session, const QString& themeID, TerminalParts& parts,
                            ShellSetup& setup);

signals:
    void aliveChanged(bool alive);

private:
    void onChildExited(std::optional<int> code);
    void onDirectory(const std::optional<QString>& report);
    void onTitle(const QString& title);
    static QFont terminalFont(const std::optional<QString>& family, double points);

    std::shared_ptr<TermSession> m_session;
    TabCenter& m_tabs;
    TerminalParts& m_parts;
    QPointer<TerminalView> m_view;
    CyberTheme m_theme;
    bool m_idle = false;
    bool m_alive = true;
    bool m_exitShownByHost = false;
    std::optional<size_t> m_themeHash;
    std::optional<double> m_fontSize;
    std::optional<QString> m_fontFamily;
};

// Gives the keyboard back to the current tab's terminal after a menu, the palette or the tab strip had
// it, through its window's keyboard keeper. Runs on the next turn of the event loop.
namespace TerminalFocus {
void refocus(TabCenter& tabs);
} // namespace TerminalFocus
