/*
 * Paints an outlined button with a plus and its text in the tab strip's colours, and names the
 * new-tab chord in its tooltip. The size hint and the painting share one font and the same
 * paddings, so they have to change together.
 */
#include "ui/tabs/NewTabButton.h"

#include "core/app/ShortcutTable.h"
#include "core/theme/CyberTheme.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/SymbolIcon.h"

#include <QPainter>

namespace {

QFont labelFont()
{
    return ChromeStyle::mono(11, QFont::DemiBold);
}

} // namespace

NewTabButton::NewTabButton(const TabStripPalette& palette, QWidget* parent) : Keyless(parent), m_palette(palette)
{
    setText(QStringLiteral("New Tab"));
    setAccessibleName(QStringLiteral("New Tab"));
    const QString chord = ShortcutTable::chord(ShortcutTable::newTab).toString(QKeySequence::NativeText);
    setToolTip(QStringLiteral("New Tab (%1)").arg(chord));
}

void NewTabButton::setPalette(const TabStripPalette& palette)
{
    // The strip passes its palette on at every rebuild, so an equal one causes no repaint.
    if (palette == m_palette)
        return;
    m_palette = palette;
    update();
}

QSize NewTabButton::sizeHint() const
{
    const int words = QFontMetrics(labelFont()).horizontalAdvance(text()) + 1;
    return {padding + iconSide + spacing + words + padding, buttonHeight};
}

void NewTabButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = CyberTheme::color(m_palette.newTabBorder, 0.9);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen is centred on its path; half a pixel inwards keeps the outline inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    const QColor label = CyberTheme::color(m_palette.newTabLabel);
    SymbolIcon::paint(p, QRectF(padding, (height() - iconSide) / 2.0, iconSide, iconSide), QStringLiteral("plus"),
                      label);
    p.setPen(label);
    p.setFont(labelFont());
    // With words 50 wide the hint is 84, and the text gets 84 - 34 = 50, starting at 24.
    p.drawText(QRect(padding + iconSide + spacing, 0, width() - padding * 2 - iconSide - spacing, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}
