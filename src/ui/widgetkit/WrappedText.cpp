/*
 * Lays the text out line by line and copies each line's trimmed text until the text or the line
 * allowance runs out.
 */
#include "ui/widgetkit/WrappedText.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace WrappedText {

QStringList lines(const QString& text, const QFont& font, double width, int maxLines)
{
    const double room = std::max(1.0, width);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(room);
        // Tested only once a further line exists, so text that fits exactly is not elided: with
        // maxLines 2, the third line triggers it, and the second is rebuilt from its own start.
        if (maxLines > 0 && out.size() == maxLines) {
            // More text than lines: the last line takes the rest and gives it up at its end.
            out.last() = QFontMetricsF(font).elidedText(text.mid(layout.lineAt(maxLines - 1).textStart()).simplified(),
                                                        Qt::ElideRight, room);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

} // namespace WrappedText
