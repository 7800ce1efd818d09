#include "ui/drawer/OutlineButton.h"

#include "ui/drawer/Symbols.h"
#include "ui/drawer/WidgetFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal kPadX = 8;
constexpr qreal kPadY = 3;
constexpr qreal kGap = 4;
constexpr qreal kSymbolPoints = 11;

} // namespace

OutlineButton::OutlineButton(const QString& title, const QString& symbol, const QColor& color,
                             std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_color(color)
{
    setText(title);
    setFont(WidgetFonts::chrome());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void OutlineButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize OutlineButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal width = m_symbol.isEmpty() ? 0 : Symbols::width(m_symbol, kSymbolPoints);
    if (!text().isEmpty())
        width += (width > 0 ? kGap : 0) + metrics.horizontalAdvance(text());
    return QSize(int(std::ceil(width + 2 * kPadX)), int(std::ceil(metrics.height() + 2 * kPadY)));
}

void OutlineButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_color, 1));
    p.drawRoundedRect(frame, 4, 4);

    qreal x = kPadX;
    if (!m_symbol.isEmpty()) {
        const qreal w = Symbols::width(m_symbol, kSymbolPoints);
        Symbols::paint(p, m_symbol, QRectF(x, 0, w, height()), m_color, kSymbolPoints);
        x += w + kGap;
    }
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(m_color);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

OutlineButton* outlined(const QString& title, const QString& symbol, const QColor& color, std::function<void()> action,
                        QWidget* parent)
{
    return new OutlineButton(title, symbol, color, std::move(action), parent);
}
