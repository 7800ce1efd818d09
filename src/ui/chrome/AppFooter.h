#pragma once
// The thin line at the very bottom of a session window: name and version, the connection (local
// shell, ssh host or disconnected), the working directory (its full path as tooltip), the latest
// toast, and a fixed text at the right end.
#include "core/theme/CyberTheme.h"
#include "ui/chrome/ChromeSegment.h"

#include <QPointer>
#include <QWidget>

class SessionContext;
class ThemeStore;

class AppFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int footerHeight = 22;

    // `foot` is the font of the ordinary texts (the window gives the chrome font).
    AppFooter(ThemeStore& themes, SessionContext& session, const QFont& foot, QWidget* parent = nullptr);

    bool shellAlive() const { return m_alive; }
    // In a window whose toast view floats the toast, the footer leaves it out, so it is said once.
    void setToastFloats(bool floats);
    void setShellAlive(bool alive);

    // The row as laid out for the current width, left to right.
    QList<ChromeSegment> pieces() const;
    // The tooltip over the directory: the full working directory.
    QString directoryToolTip() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<SessionContext> m_session;
    QFont m_foot;
    CyberTheme m_theme;
    bool m_alive = true;
    bool m_toastFloats = false;
};
