#pragma once
// The framed panel that holds a window's terminal: a header (status square, focus badge, title, working
// directory, Clear), the command gutter beside the terminal pane, and, while the shell has exited, the
// banner across the bottom of the terminal that offers a restart. Also the dimmer behind modal overlays.
#include "core/theme/CyberTheme.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class CommandGutter;
class OutlineButton;
class QLabel;
class QPushButton;
class TermSession;
class TerminalPane;
class TabCenter;
class TerminalParts;
class TerminalView;

class ShellExitedBanner : public QWidget {
    Q_OBJECT
public:
    ShellExitedBanner(const CyberTheme& theme, std::function<void()> restart, QWidget* parent = nullptr);

    // "[Process exited (0)]", "?" for a shell that ended without a code.
    static QString exitText(std::optional<int> code);
    void setCode(std::optional<int> code);
    void setTheme(const CyberTheme& theme);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CyberTheme m_theme;
    std::function<void()> m_restart;
    QLabel* m_exit = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_button = nullptr;
};

// Black at 0.55 over the whole window; a click anywhere runs the action.
class Dimmer : public QWidget {
    Q_OBJECT
public:
    explicit Dimmer(std::function<void()> action, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_action;
};

class MainPane : public QWidget {
    Q_OBJECT
public:
    MainPane(const std::shared_ptr<TermSession>& term, TabCenter& tabs, TerminalParts& parts, const CyberTheme& theme,
             double fontSize, bool idle, QWidget* parent = nullptr);

    void apply(const CyberTheme& theme, double fontSize, bool idle);

    // The window's shellAlive: false while the shell has exited and was not restarted.
    bool alive() const;
    void setAlive(bool alive);
    // Shows the banner's state at once, then starts a new shell in the same view when one can be.
    void restart();

    TerminalPane* terminalPane() const { return m_pane; }
    TerminalView* terminal() const;
    CommandGutter* gutter() const { return m_gutter; }
    ShellExitedBanner* banner() const { return m_banner; }
    QString cwdText() const;
    QString titleText() const;
    QLabel* badge() const { return m_badge; }
    OutlineButton* clearButton() const { return m_clear; }

signals:
    void aliveChanged(bool alive);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void placeBanner();
    void updateCwd();
    void updateTitle();

    std::shared_ptr<TermSession> m_term;
    // Only the main window's pane says MAIN and carries the badge of the main window's shortcut.
    bool m_isMain = true;
    CyberTheme m_theme;
    QWidget* m_header = nullptr;
    QWidget* m_hairline = nullptr;
    QWidget* m_square = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_cwd = nullptr;
    OutlineButton* m_clear = nullptr;
    QWidget* m_area = nullptr;
    CommandGutter* m_gutter = nullptr;
    TerminalPane* m_pane = nullptr;
    ShellExitedBanner* m_banner = nullptr;
};
