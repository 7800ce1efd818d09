#include "ui/ambient/HexStreamWidget.h"

#include "ui/drawer/WidgetFonts.h"
#include "ui/shell/Poller.h"

#include <QPainter>

HexStreamWidget::HexStreamWidget(const CyberTheme& theme, QWidget* parent)
    : HexStreamWidget(theme, QRandomGenerator::global(), parent)
{
}

HexStreamWidget::HexStreamWidget(const CyberTheme& theme, QRandomGenerator* random, QWidget* parent)
    : CyberWidget(theme, parent), m_stream(random), m_poller(new Poller(this))
{
    setFont(WidgetFonts::mono());
    m_stream.appear();
    schedule();
}

QStringList HexStreamWidget::shownLines() const
{
    const QStringList& lines = m_stream.lines();
    const int rows = HexStream::rowsThatFit(height());
    return lines.mid(std::max<qsizetype>(0, lines.size() - rows));
}

void HexStreamWidget::tick()
{
    m_stream.tick();
    update();
}

void HexStreamWidget::contextChanged()
{
    schedule();
}

void HexStreamWidget::schedule()
{
    m_poller->poll(HexStream::tickInterval, context().widgetsActive, {}, [this] { tick(); });
}

void HexStreamWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    const QStringList shown = shownLines();
    const int n = int(shown.size());
    for (int i = 0; i < n; ++i) {
        p.setPen(HexStream::rowColor(theme(), i, n));
        p.drawText(QRectF(0, i * HexStream::rowHeight, width(), HexStream::rowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown[i]);
    }
}
