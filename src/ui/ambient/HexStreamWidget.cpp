/*
 * Shows the lines of a HexStream as rows of fixed height. The poller calls tick, which moves the
 * stream on and asks for a repaint; painting and shownLines both read the stream's lines as they
 * stand. The stream is started before the poller is set up, and the slot's widgetsActive flag is
 * handed to the poller again whenever the context changes.
 */
#include "ui/ambient/HexStreamWidget.h"

#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/TailLines.h"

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
    // The row count comes from the present height, so a resize changes the answer even when the
    // stream has not moved.
    return TailLines::visible(m_stream.lines(), TailLines::rowsFor(height(), HexStream::rowHeight));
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
    p.setRenderHint(QPainter::TextAntialiasing);
    const CyberTheme& colors = theme();
    TailLines::paintRows(
        p, rect(), m_stream.lines(), HexStream::rowHeight,
        [&colors](int row, int rows, const QString&) { return HexStream::rowColor(colors, row, rows); }, &m_rowCache);
}

WidgetKindRow HexStreamWidget::kindRow()
{
    return widgetKindRow<HexStreamWidget>({.id = "hex",
                                           .title = "HEX STREAM",
                                           .category = WidgetCategory::eyeCandy,
                                           .symbol = "number",
                                           .blurb = "Scrolling memory hex dump"});
}
