#pragma once
// A tab window: a top-level window that owns one new session and shows it. What the window shows comes
// from the content maker it is built with (the application's root view); defaultContent() is the tab
// strip over the session's terminal pane with its command gutter. On opening, the window enters
// the registry, which puts it over the window it was opened from or gives it a group of its own; on
// closing, the registry forgets its session and shows a neighbour in its place.
#include <QWidget>
#include <functional>
#include <memory>

class TabCenter;
class TermSession;
class RenderSettings;
class TerminalParts;
class Defaults;
class ThemeStore;
class WindowKeyboard;

class TabWindow : public QWidget {
    Q_OBJECT
public:
    // The window's root view and the keeper of its keyboard (none: a view without one).
    struct Content {
        Content(QWidget* view = nullptr, WindowKeyboard* keyboard = nullptr) : view(view), keyboard(keyboard) {}
        QWidget* view;
        WindowKeyboard* keyboard;
    };
    using ContentFactory = std::function<Content(std::shared_ptr<TermSession>)>;
    static constexpr int minHeight = 600;

    // The strip over the gutter and the terminal pane, following `themes` and `defaults`; they outlive
    // the content.
    static QWidget* defaultContent(std::shared_ptr<TermSession> session, TabCenter& tabs, ThemeStore& themes,
                                   Defaults& defaults, TerminalParts& parts, RenderSettings* render = nullptr);

    // What a tab request of the registry leads to: a new tab window, on screen.
    static TabWindow* open(TabCenter& tabs, const ContentFactory& content);

    TabWindow(TabCenter& tabs, const ContentFactory& content);
    ~TabWindow() override;

    const std::shared_ptr<TermSession>& session() const { return m_session; }
    QWidget* content() const { return m_content; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TabCenter& m_tabs;
    std::shared_ptr<TermSession> m_session;
    QWidget* m_content = nullptr;
};
