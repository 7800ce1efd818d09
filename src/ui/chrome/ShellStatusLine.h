#pragma once
// What the shell is doing, in the status bar: the ssh host, the running command with its whole
// seconds (or the last exit status), and the latest toast. While a command counts, the line redraws on
// every whole second of the shared timeline.
#include "core/theme/CyberTheme.h"
#include "ui/chrome/ChromeSegment.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class SessionContext;
class ThemeStore;

class ShellStatusLine : public QWidget {
    Q_OBJECT
public:
    ShellStatusLine(ThemeStore& themes, SessionContext& session, QWidget* parent = nullptr);

    // The items as laid out now, left to right.
    QList<ChromeSegment> pieces() const;
    // In a window whose toast view floats the toast, the line leaves it out, so it is said once.
    void setToastFloats(bool floats);
    // Whether the seconds are counting (the once-a-second redraw runs).
    bool counting() const { return m_tick.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void scheduleTick();
    QList<ChromeSegment> items() const;

    QPointer<SessionContext> m_session;
    CyberTheme m_theme;
    QTimer m_tick;
    bool m_toastFloats = false;
};
