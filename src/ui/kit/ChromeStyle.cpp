/*
 * Turns sizes, palettes and theme colours into the fonts, palettes and style sheets that the views
 * apply. Both font makers finish in sized(), and css() supplies the colour text for the menu sheet
 * here and for sheets built elsewhere. The only state kept is the pair of chrome fonts; the
 * styling functions set a widget once and do not follow later theme changes.
 */
#include "ui/kit/ChromeStyle.h"

#include "core/theme/CyberTheme.h"
#include "ui/kit/FixedPitchFont.h"

#include <QFontDatabase>
#include <QMenu>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace {

QFont sized(QFont font, qreal pixels, QFont::Weight weight)
{
    // Rounds to whole pixels and never goes below 1, since Qt refuses a pixel size of zero or
    // less: 11.5 gives 12 and 0.3 gives 1.
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont ChromeStyle::mono(qreal pixels, QFont::Weight weight)
{
    QFont font = FixedPitchFont::system();
    // The hint steers Qt's font matching towards another fixed-pitch font if the family cannot be
    // found.
    font.setStyleHint(QFont::Monospace);
    return sized(font, pixels, weight);
}

QFont ChromeStyle::system(qreal pixels, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), pixels, weight);
}

const QFont& ChromeStyle::chrome()
{
    // Made at the first call and kept for the rest of the run, so a system font changed later is
    // not picked up. Callers may hold on to the reference.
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
    // Translucent rather than a fixed grey, so it blends with whatever background lies behind it.
    colour.setAlphaF(0.55f);
    return colour;
}

QPalette ChromeStyle::darkPalette()
{
    const QColor window(0x1E, 0x1E, 0x1E);
    const QColor text(0xEB, 0xEB, 0xEB);
    const QColor field(0x2A, 0x2A, 0x2A);
    // The constructor derives the roles from the window colour; the calls below then replace the
    // ones that matter here.
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, field);
    // 115 means 15 percent brighter: the window's 30 becomes about 34, just enough to tell
    // alternate rows apart.
    palette.setColor(QPalette::AlternateBase, window.lighter(115));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2F, 0x6F, 0xD0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, field);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8C, 0x8C, 0x8C));
    palette.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4A));
    palette.setColor(QPalette::Midlight, QColor(0x3C, 0x3C, 0x3C));
    palette.setColor(QPalette::Mid, QColor(0x2E, 0x2E, 0x2E));
    palette.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x14));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Has to come after the calls above, because setColor without a group writes the disabled
    // group as well and would undo the grey.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

void ChromeStyle::styleScrollBar(QScrollBar* bar, const QColor& handle)
{
    if (!bar)
        return;
    QColor hover = handle;
    // Doubles the handle's opacity under the pointer, up to fully opaque: 0.3 becomes 0.6 and 0.7
    // becomes 1. A handle that is opaque already does not change.
    hover.setAlphaF(std::min(1.0f, handle.alphaF() * 2));
    // HexArgb keeps the alpha in the colour text. The rules name only vertical bars, so a
    // horizontal one gets none of them.
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px;"
                       " margin: 1px; }"
                       "QScrollBar::handle:vertical:hover { background: %2; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(handle.name(QColor::HexArgb), hover.name(QColor::HexArgb)));
}

// Changes one role in a copy of the widget's palette and leaves the others as they were. The
// colour goes to all groups, so a disabled widget shows it too.
void ChromeStyle::setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QColor ChromeStyle::faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QString ChromeStyle::css(const QColor& c)
{
    // Fixed notation with three decimals keeps a very small alpha from being written with an
    // exponent. systemOrange gives "rgba(255, 159, 10, 1.000)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QString ChromeStyle::menuSheet(const CyberTheme& theme)
{
    const QString panel = css(theme.panelColor());
    const QString text = css(CyberTheme::color(theme.fg, 0.9));
    const QString muted = css(CyberTheme::color(theme.fg, 0.4));
    const QString border = css(CyberTheme::color(theme.primary, 0.35));
    const QString hover = css(CyberTheme::color(theme.primary, 0.22));
    const QString accent = css(theme.primaryColor());
    // The numbers follow the order of the arg call, not that of the variables above: %3 is the
    // border and also the separator, %5 the accent for both the selected item and section titles,
    // %6 the muted text.
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0; }"
                          "QMenu::item { padding: 4px 22px 4px 22px; background: transparent; }"
                          "QMenu::item:selected { background: %4; color: %5; }"
                          "QMenu::item:disabled { color: %6; }"
                          "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }"
                          "QMenu::section { color: %5; padding: 4px 12px; background: transparent; }")
        .arg(panel, text, border, hover, accent, muted);
}

// The sheet holds the colours of the theme passed in, so a menu must be styled again after a theme
// change. A null menu is ignored.
void ChromeStyle::styleMenu(QMenu* menu, const CyberTheme& theme)
{
    if (menu)
        menu->setStyleSheet(menuSheet(theme));
}
