#pragma once
// The program's own title bar, the first row of every terminal window (the system one is hidden):
// "QUORTERM" in neon type and "— zsh — <directory>" (the program the tab runs, or the tab's name) in the middle, the
// version and the minimise and close buttons at the right, a hairline in the accent colour along the bottom. The whole
// bar, text included, moves the window when dragged, and a double click maximises or restores it.
#include "core/theme/CyberTheme.h"
#include "ui/theme/NeonShadow.h"

#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;
class SessionContext;
class ThemeStore;

class TitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 30;

    // Follows the store's theme and the session's directory.
    TitleBar(ThemeStore& themes, SessionContext& session, QWidget* parent = nullptr);

    // The tab's own name (-T, or the user's rename), shown in place of the program the way a window's
    // title would be; none: the program.
    void setName(const std::optional<QString>& name);

    // What the bar shows now.
    QString subtitle() const;
    QString versionText() const;
    const CyberTheme& theme() const { return m_theme; }

    // The window's maximise toggle, as a double click does it.
    void toggleMaximized();

    // Puts the window's menu bar at the bar's left end, so the window has one top row.
    void setMenuBar(QMenuBar* bar);
    QMenuBar* menuBar() const { return m_menuBar; }

    // The window buttons at the right end ("minimise", "close").
    QAbstractButton* minimiseButton() const { return m_minimise; }
    QAbstractButton* closeButton() const { return m_close; }
    const NeonShadow::Cache& nameGlow() const { return m_nameGlow; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont nameFont() const;
    void placeMenuBar();
    void styleMenuBar();
    void placeButtons();
    qreal buttonsWidth() const;

    QPointer<SessionContext> m_session;
    std::optional<QString> m_name;
    CyberTheme m_theme;
    std::optional<QPointF> m_pressAt; // a left press that may still become a move
    QPointer<QMenuBar> m_menuBar;
    QAbstractButton* m_minimise = nullptr;
    QAbstractButton* m_close = nullptr;
    NeonShadow::Cache m_nameGlow; // the bar repaints for every new directory and button hover
};
