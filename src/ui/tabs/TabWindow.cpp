/*
 * Builds a top-level window around one new terminal session and ties both to the tab registry. The
 * constructor creates the session, has the content maker build the root view for it, and only then
 * registers the session and has the window adopted. Closing asks the registry first, closes the
 * session at once and deletes the window later. The default content puts strip, gutter and pane
 * over that same session and passes theme changes on to all three.
 */
#include "ui/tabs/TabWindow.h"

#include "core/term/RenderSettings.h"
#include "core/theme/ThemeStore.h"
#include "ui/kit/HiddenWindowStore.h"
#include "ui/kit/ScreenFit.h"
#include "ui/tabs/TabShortcuts.h"
#include "ui/tabs/TabStrip.h"
#include "ui/term/CommandGutter.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The default content: the strip over the command gutter and the terminal, in the current theme.
class TabContent : public QWidget {
public:
    TabContent(std::shared_ptr<TermSession> session, TabCenter& tabs, ThemeStore& themes, Defaults& defaults,
               TerminalParts& parts, RenderSettings* render)
        : m_themes(&themes)
    {
        const CyberTheme theme = m_themes->theme();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_strip = new TabStrip(tabs, defaults, session, theme, this);
        column->addWidget(m_strip);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_gutter = new CommandGutter(theme, session, this);
        m_pane = new TerminalPane(session, tabs, parts, theme, m_themes->fontSize(), false, this);
        row->addWidget(m_gutter);
        row->addWidget(m_pane, 1);
        column->addLayout(row, 1);
        // The window's own focus proxy is this widget, so keyboard focus given to the window ends
        // up in the terminal pane.
        setFocusProxy(m_pane);

        // One slot serves all three signals because it reads the store afresh, whichever value
        // changed. With `this` as the receiver the connections end with the content, while the
        // store lives on.
        for (const auto signal :
             {&ThemeStore::themeIDChanged, &ThemeStore::fontSizeChanged, &ThemeStore::revisionChanged})
            connect(m_themes, signal, this, &TabContent::applyTheme);
        if (render)
            connect(render, &RenderSettings::changed, this, &TabContent::applyTheme);
    }

private:
    void applyTheme()
    {
        const CyberTheme theme = m_themes->theme();
        m_pane->apply(theme, m_themes->fontSize(), false);
        m_gutter->setTheme(theme);
        m_strip->setTheme(theme);
    }

    ThemeStore* m_themes;
    TabStrip* m_strip = nullptr;
    CommandGutter* m_gutter = nullptr;
    TerminalPane* m_pane = nullptr;
};

} // namespace

QWidget* TabWindow::defaultContent(std::shared_ptr<TermSession> session, TabCenter& tabs, ThemeStore& themes,
                                   Defaults& defaults, TerminalParts& parts, RenderSettings* render)
{
    return new TabContent(std::move(session), tabs, themes, defaults, parts, render);
}

TabWindow* TabWindow::open(TabCenter& tabs, const ContentFactory& content)
{
    auto* window = new TabWindow(tabs, content);
    // Adopted over a host it is on screen already; a window of its own group is shown here.
    if (!window->isVisible())
        tabs.show(*window->session());
    return window;
}

TabWindow::TabWindow(TabCenter& tabs, const ContentFactory& content)
    : m_tabs(tabs), m_session(std::make_shared<TermSession>(false))
{
    setObjectName(QStringLiteral("quorterm-tab"));
    setMinimumHeight(ScreenFit::bounded(QSize(0, minHeight), *this).height());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty factory leaves the window without a view, and then no focus proxy is set either.
    const Content made = content ? content(m_session) : Content();
    m_content = made.view;
    if (m_content) {
        layout->addWidget(m_content);
        setFocusProxy(m_content);
    }
    TabShortcuts::install(*this, m_tabs);
    HiddenWindowStore::install(this); // a tab behind another keeps no pixels
    // Adoption may put the window on screen, so the view and the shortcuts are in place before it.
    m_tabs.registerSession(m_session);
    m_tabs.adopt(this, m_session, made.keyboard);
}

TabWindow::~TabWindow()
{
    // Covers a window destroyed without a close event; after closeEvent() it is the second close
    // of the same session.
    m_tabs.close(*m_session);
}

void TabWindow::closeEvent(QCloseEvent* event)
{
    // On a refusal nothing is closed and no deletion is scheduled.
    if (!m_tabs.agreeToCloseWindow(m_session, CloseConfirmation::Noun::Window, this)) {
        event->ignore();
        return;
    }
    m_tabs.close(*m_session); // hangs the shell up and puts a neighbour in this window's place
    // Accepting only hides the window. The deferred deletion has the window as its context, so it
    // lapses if the window is destroyed sooner.
    event->accept();
    // The view goes once the shell had its grace period (the registry sees to that); the window after it.
    QTimer::singleShot(TabCenter::closeGraceMs + 100, this, &QObject::deleteLater);
}
