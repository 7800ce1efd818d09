/*
 * Measures and paints a bordered button from its font, symbol and title. sizeWith() does the
 * measuring for the size hints, the fold saving and the painting, so they agree. The title can go
 * in two independent ways: setFolded() drops it on request, and setCollapsible() lets it go when
 * the layout gives too little width.
 */
#include "ui/kit/OutlineButton.h"

#include "ui/kit/ChromeStyle.h"
#include "ui/kit/ChromeSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kGap = 4; // between symbol and title

} // namespace

OutlineButton::OutlineButton(const QString& title, const QString& systemImage, const QColor& color,
                             std::function<void()> action, QWidget* parent)
    : Keyless(parent), m_systemImage(systemImage), m_hasSymbol(ChromeSymbol::known(systemImage)), m_color(color)
{
    setText(title);
    setAccessibleName(title);
    setFont(ChromeStyle::chrome());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Connected before the menu's handler, so the action runs first and also runs when there is a
    // menu.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Read at click time, so a menu set later works, and the QPointer is null once the menu
        // has been deleted.
        if (m_menu)
            m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

void OutlineButton::setTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
}

void OutlineButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void OutlineButton::setMenu(QMenu* menu)
{
    m_menu = menu;
}

void OutlineButton::setCollapsible(const QString& tip)
{
    m_collapsedTip = tip;
    // Preferred lets a layout go below sizeHint() down to minimumSizeHint(), which Fixed would
    // forbid.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

void OutlineButton::setFolded(bool folded)
{
    if (folded == m_folded)
        return;
    m_folded = folded;
    setToolTip(folded ? text() : QString());
    updateGeometry();
    update();
}

int OutlineButton::foldSaving() const
{
    // Does not depend on the present state. With a symbol 12 wide and a title of 40 it is 72 - 28
    // = 44; with an empty title it is 0.
    return sizeWith(true).width() - sizeWith(false).width();
}

bool OutlineButton::showsTitle() const
{
    // Only a collapsible button looks at its width, and it drops the title as a whole as soon as
    // the full hint does not fit.
    return !text().isEmpty() && !m_folded && (!m_collapsedTip || width() >= sizeHint().width());
}

int OutlineButton::symbolSize() const
{
    return m_hasSymbol ? fontMetrics().ascent() : 0;
}

QSize OutlineButton::sizeWith(bool title) const
{
    const QFontMetrics metrics = fontMetrics();
    int width = symbolSize();
    // The gap counts only when a symbol stands before the title.
    if (title && !text().isEmpty())
        width += (width ? kGap : 0) + metrics.horizontalAdvance(text());
    return {width + 2 * padX, metrics.height() + 2 * padY};
}

QSize OutlineButton::sizeHint() const
{
    return sizeWith(!m_folded);
}

QSize OutlineButton::minimumSizeHint() const
{
    return sizeWith(!m_collapsedTip && !m_folded);
}

void OutlineButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (m_collapsedTip)
        setToolTip(showsTitle() ? QString() : *m_collapsedTip);
}

void OutlineButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    QPainterPath outline;
    // The half-pixel inset keeps the one-pixel stroke, which is centred on its path, inside the
    // widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    p.setPen(QPen(m_color, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    const QFontMetrics metrics = fontMetrics();
    const bool title = showsTitle();
    // Measured for what is really shown, so a collapsed button centres its symbol alone.
    const int content = sizeWith(title).width() - 2 * padX;
    qreal x = (width() - content) / 2.0;
    if (const int size = symbolSize()) {
        const QPixmap symbol = ChromeSymbol::pixmap(m_systemImage, m_color, size, devicePixelRatioF());
        p.drawPixmap(QPointF(x, (height() - size) / 2.0), symbol);
        x += size + kGap;
    }
    if (title) {
        p.setPen(m_color);
        p.drawText(QRectF(x, 0, metrics.horizontalAdvance(text()) + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
    }
}

OutlineButton* outlined(const QString& title, const QString& systemImage, const QColor& color,
                        std::function<void()> action, QWidget* parent)
{
    return new OutlineButton(title, systemImage, color, std::move(action), parent);
}
