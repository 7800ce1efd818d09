/*
 * Builds the fonts and text colours of the window chrome from the platform's own fonts and the
 * palette a caller passes in. Sizes are in pixels, not points, and the two shared chrome fonts are
 * made on first use and then kept.
 */
#include "ui/theme/ChromeStyle.h"

#include <QFontDatabase>

namespace {

QFont sized(QFont font, qreal pixels, QFont::Weight weight)
{
    // Rounds to whole pixels and keeps at least 1, because Qt refuses a pixel size of zero or
    // less: 11.5 becomes 12, 0.2 becomes 1.
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont ChromeStyle::mono(qreal pixels, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return sized(font, pixels, weight);
}

QFont ChromeStyle::system(qreal pixels, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), pixels, weight);
}

const QFont& ChromeStyle::chrome()
{
    static const QFont font = mono(11, QFont::Medium);
    return font;
}

const QFont& ChromeStyle::chromeBig()
{
    static const QFont font = mono(12, QFont::DemiBold);
    return font;
}

QColor ChromeStyle::primaryText(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

QColor ChromeStyle::secondaryText(const QPalette& palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.55f);
    return colour;
}
