/*
 * Paints the tail of a string list, one fixed-height row per line. shown() picks the lines anew
 * from the current height at each paint, so a resize needs no stored state.
 */
#include "ui/ambient/TailLines.h"

#include "ui/drawer/WidgetFonts.h"

#include <QPainter>

// The line height is kept at 1 or more because shown() divides by it.
TailLines::TailLines(Color color, int lineHeight, QWidget* parent)
    : QWidget(parent), m_color(std::move(color)), m_lineHeight(std::max(1, lineHeight))
{
    setFont(WidgetFonts::mono());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TailLines::setLines(const QStringList& lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    update();
}

void TailLines::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

QStringList TailLines::shown() const
{
    const int fit = std::max(1, height() / m_lineHeight);
    return m_lines.mid(std::max<qsizetype>(0, m_lines.size() - fit));
}

QSize TailLines::sizeHint() const
{
    return QSize(160, m_lineHeight * int(std::max<qsizetype>(1, m_lines.size())));
}

QSize TailLines::minimumSizeHint() const
{
    return QSize(0, m_lineHeight);
}

void TailLines::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setClipRect(rect());
    p.setFont(font());
    const QStringList lines = shown();
    const int count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        p.setPen(m_color ? m_color(i, count) : palette().color(QPalette::WindowText));
        p.drawText(QRect(0, i * m_lineHeight, width(), m_lineHeight),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, lines[i]);
    }
}
