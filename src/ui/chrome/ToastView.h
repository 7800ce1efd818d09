#pragma once
// The floating message over a session window while its session has a toast: centred at the bottom,
// 40 points above the edge and never over the bar it is told to keep above (the status bar's clock and
// buttons stay in view), in the alert colour when it reports a failure ("✗ …"), else in the
// primary colour. It slides up and fades in, and goes the same way; a click takes it down at once.
// How long it stays is up to whoever raised it (SessionContext::showToast).
#include "core/theme/CyberTheme.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class SessionContext;
class ThemeStore;

class ToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int bottomGap = 40;
    static constexpr int aboveGap = 6; // between the box and the bar it keeps above

    // Lies over `host` (its parent) and keeps its place there when the host resizes; with `keepAbove`
    // (a child of the host), its box ends above that.
    ToastView(ThemeStore& themes, SessionContext& session, QWidget* host, QWidget* keepAbove = nullptr);

    // The text shown, or coming or going; empty while nothing is shown.
    QString text() const { return m_text; }
    // The colour of the text and outline.
    QColor textColor() const;
    // Where the box lies at rest, in the host's coordinates.
    QRect restingBox() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void place();
    QRectF boxRect() const;

    QPointer<SessionContext> m_session;
    QPointer<QWidget> m_keepAbove;
    CyberTheme m_theme;
    QString m_text;
    QVariantAnimation m_fade;
    qreal m_progress = 0; // 0 gone … 1 in place
};
