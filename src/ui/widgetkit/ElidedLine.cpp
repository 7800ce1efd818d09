#include "ui/widgetkit/ElidedLine.h"

#include "ui/kit/PlainToolTip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

ElidedLine::ElidedLine(Qt::TextElideMode mode, const QFont& font, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLine::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(plainToolTip(text));
    // The size it would like follows the text, for layouts that give it room by that.
    updateGeometry();
    update();
}

void ElidedLine::setColor(const QColor& color)
{
    // Panels set it again with every sample.
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QString ElidedLine::shownText() const
{
    return fontMetrics().elidedText(m_text, m_mode, std::max(0, width()));
}

QSize ElidedLine::sizeHint() const
{
    // Whole pixels up from the text's real width: given what it asks for, it shows all of it.
    return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1, fontMetrics().height());
}

QSize ElidedLine::minimumSizeHint() const
{
    return QSize(0, fontMetrics().height());
}

void ElidedLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownText());
}
