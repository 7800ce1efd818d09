/*
 * Shows the session's current toast as a fading box over its host. follow() is the centre: it runs
 * once at construction and on every toastChanged, copies the message and starts one animation,
 * forwards to bring the box in or backwards to take it out. Each animation step stores its value
 * in m_progress, which place() turns into an offset and paintEvent() into opacity. The text is
 * kept until the way out has finished, so the box does not go blank while it fades. A resize of
 * the host or a move of the bar only places the box again.
 */
#include "ui/chrome/ToastView.h"

#include "core/app/StatusLine.h"
#include "core/shell/SessionContext.h"
#include "core/theme/ThemeStore.h"
#include "ui/chrome/ChromeTheme.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/term/TerminalView.h"
#include "ui/theme/NeonShadow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadX = 14;
constexpr int kPadY = 8;
constexpr qreal kCorner = 6;
constexpr int kGlow = 8;   // shadow radius, and the margin kept for it
constexpr int kSlide = 16; // how far it travels in and out
constexpr int kFadeMs = 180;

} // namespace

ToastView::ToastView(ThemeStore& themes, SessionContext& session, QWidget* host, QWidget* keepAbove)
    : QWidget(host), m_session(&session), m_keepAbove(keepAbove), m_theme(themes.theme())
{
    setFont(ChromeStyle::chromeBig());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Explicitly hidden, so that showing the host later does not show an empty toast along with
    // it; only follow() shows it.
    hide();
    // A terminal's GPU surface would hide the part of the toast that lies over it.
    TerminalView::coverWhileShown(*this);
    m_fade.setDuration(kFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        place();
        update();
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        // Both directions end here. Only the way out hides the view and drops the text, which
        // paintEvent() needed until now.
        if (m_fade.direction() == QAbstractAnimation::Backward) {
            hide();
            m_text.clear();
        }
    });
    ChromeTheme::keep(themes, this, m_theme);
    connect(&session, &SessionContext::toastChanged, this, &ToastView::follow);
    if (host)
        host->installEventFilter(this);
    if (keepAbove)
        keepAbove->installEventFilter(this);
    // A toast raised before the connection above was made would otherwise stay unseen.
    follow();
}

QColor ToastView::textColor() const
{
    return StatusLine::isFailure(m_text) ? m_theme.alertColor() : m_theme.primaryColor();
}

void ToastView::follow()
{
    const std::optional<QString> toast = m_session ? m_session->toast() : std::nullopt;
    if (toast && !toast->isEmpty()) {
        m_text = *toast;
        place();
        raise();
        show();
        // A new message while the box slides in or rests in place changes only the text. After a
        // fade out, or on first use (forward, stopped, progress 0), the animation starts from the
        // beginning.
        const bool arriving = m_fade.direction() == QAbstractAnimation::Forward &&
                              (m_fade.state() == QAbstractAnimation::Running || m_progress >= 1.0);
        if (!arriving) {
            m_fade.stop();
            m_fade.setDirection(QAbstractAnimation::Forward);
            m_fade.start();
        }
        update();
        return;
    }
    if (!isVisible()) {
        m_text.clear();
        return;
    }
    m_fade.stop();
    m_fade.setDirection(QAbstractAnimation::Backward);
    m_fade.start();
}

QRect ToastView::restingBox() const
{
    QWidget* host = parentWidget();
    if (!host)
        return {};
    const QSize size = sizeHint();
    int bottom = host->height() - bottomGap;
    if (m_keepAbove && m_keepAbove->isVisible())
        bottom = std::min(bottom, m_keepAbove->mapTo(host, QPoint(0, 0)).y() - aboveGap);
    // The widget is one glow margin larger than the box on each side, and the box's lower edge
    // lands on `bottom`: in a host 600 high that is 560, and a widget 50 high gives a box from 526
    // to 560.
    return QRect((host->width() - size.width()) / 2 + kGlow, bottom - size.height() + 2 * kGlow,
                 size.width() - 2 * kGlow, size.height() - 2 * kGlow);
}

QSize ToastView::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int textWidth = metrics.horizontalAdvance(m_text) + 1;
    // Long messages are cut to the host: at 400 wide the text gets at most 400 - 44 - 40 = 316, so
    // the widget is 360 wide and 20 stay free at each side.
    if (parentWidget())
        textWidth = std::min(textWidth, std::max(0, parentWidget()->width() - 2 * (kPadX + kGlow) - 40));
    return {textWidth + 2 * (kPadX + kGlow), metrics.height() + 2 * (kPadY + kGlow)};
}

void ToastView::place()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    // Only the box and its glow margin cover the window, so clicks beside it reach what lies below;
    // sliding in moves the whole view.
    const QRect box = restingBox();
    setGeometry(box.adjusted(-kGlow, -kGlow, kGlow, kGlow).translated(0, qRound((1.0 - m_progress) * kSlide)));
}

bool ToastView::eventFilter(QObject* watched, QEvent* event)
{
    const bool hostResized = watched == parentWidget() && event->type() == QEvent::Resize;
    // The bar moves after the host's resize has been seen here (its layout runs later).
    const bool barMoved = watched == m_keepAbove && (event->type() == QEvent::Move || event->type() == QEvent::Show);
    if ((hostResized || barMoved) && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastView::mousePressEvent(QMouseEvent* event)
{
    // Only the box takes the click; a press on the glow margin goes to QWidget, which ignores it,
    // so it passes on to the host.
    if (boxRect().contains(event->position()) && m_session) {
        m_session->clearToast();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

QRectF ToastView::boxRect() const
{
    return QRectF(kGlow, kGlow, width() - 2 * kGlow, height() - 2 * kGlow);
}

void ToastView::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(m_progress, 0.0, 1.0));
    const QRectF box = boxRect();
    const QColor colour = textColor();
    QPainterPath shape;
    // Half a pixel in, so the one-pixel outline falls on whole pixels.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    NeonShadow::paint(p, rect(), kGlow, CyberTheme::color(m_theme.primary, 0.5),
                      [&](QPainter& painter) { painter.fillPath(shape, Qt::white); });
    p.fillPath(shape, CyberTheme::color(m_theme.panel, 0.95));
    p.setPen(QPen(colour, 1));
    p.drawPath(shape);
    p.setFont(font());
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, int(box.width()) - 2 * kPadX);
    p.drawText(box.adjusted(kPadX, 0, -kPadX, 0), Qt::AlignCenter | Qt::TextSingleLine, shown);
}
