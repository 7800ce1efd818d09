/*
 * Paints a small outlined button whose fixed size follows its symbol and title. The title is kept
 * as the base class's text. sizeHint() and paintEvent() work out the same symbol, gap and title
 * widths separately, so a change to one sum has to be made in the other too. A click runs the
 * action given at construction, if there is one.
 */
#include "ui/theme/OutlineButton.h"

#include "ui/theme/ChromeStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

OutlineButton::OutlineButton(const QString& title, const QString& systemImage, const QColor& color,
                             std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_systemImage(systemImage), m_color(color), m_action(std::move(action))
{
    setText(title);
    setAccessibleName(title);
    setFont(ChromeStyle::mono(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void OutlineButton::setTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    // The size policy is Fixed, so the width follows the new title only when the layout asks for
    // sizeHint() again.
    updateGeometry();
    update();
}

void OutlineButton::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

qreal OutlineButton::symbolSize() const
{
    // The 0 makes sizeHint() and paintEvent() drop the gap as well as the symbol.
    if (!SymbolIcon::exists(m_systemImage))
        return 0;
    // A whole number, because paintEvent() asks for the picture with an int side: a font height of
    // 14 gives 12.6, so 13.
    return std::round(QFontMetricsF(font()).height() * 0.9);
}

QSize OutlineButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal symbol = symbolSize();
    const qreal title = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const qreal gap = symbol > 0 && title > 0 ? symbolSpacing : 0;
    // Rounded up so that fractional text widths are not cut: symbol 13, gap 4, title 40.2 and 16
    // of padding make 73.2, so the button is 74 wide.
    return {int(std::ceil(symbol + gap + title + 2 * paddingX)), int(std::ceil(metrics.height() + 2 * paddingY))};
}

void OutlineButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    painter.setPen(QPen(m_color, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in, so the 1-pixel line lies on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const qreal symbol = symbolSize();
    const qreal title = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const qreal gap = symbol > 0 && title > 0 ? symbolSpacing : 0;
    // Centres symbol, gap and title as one block, also when the button is wider than its hint.
    qreal x = (width() - (symbol + gap + title)) / 2;
    if (symbol > 0) {
        const QPixmap picture = SymbolIcon::pixmap(m_systemImage, int(symbol), m_color, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - symbol) / 2), picture);
        x += symbol + gap;
    }
    // One pixel more than the measured title leaves slack for rounding.
    if (title > 0)
        painter.drawText(QRectF(x, 0, title + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         text());
}
