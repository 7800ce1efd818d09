#pragma once
// Fonts and chrome colours shared by the theme views. Sizes are device-independent pixels, so a
// 12-point label here is as tall as it is on the desktop the look was drawn for.
#include <QColor>
#include <QFont>
#include <QPalette>

struct CyberTheme;
class QMenu;
class QScrollBar;
class QWidget;

namespace ChromeStyle {

// The system's fixed-pitch font at the given pixel size.
QFont mono(qreal pixels, QFont::Weight weight = QFont::Normal);
// The system's general font at the given pixel size.
QFont system(qreal pixels, QFont::Weight weight = QFont::Normal);

// The two fonts of the window chrome (title bar, pane header, drawer, status bar, footer, palette),
// made once: the fixed-pitch font at 11 medium and at 12 semibold.
const QFont& chrome();
const QFont& chromeBig();

// Text colours of the surrounding chrome, taken from the palette so a dark window gets light text.
QColor primaryText(const QPalette& palette);
QColor secondaryText(const QPalette& palette);
// The dark appearance of the program's own windows (the theme editor), whatever the desktop's.
QPalette darkPalette();

// A colour as a style-sheet value, alpha included.
QString css(const QColor& color);

// The colour a label's text is drawn in, through its palette (so style sheets stay free for the frame).
void setTextColor(QWidget* widget, const QColor& color);
// `color` at `opacity` (0 … 1), whatever alpha it had.
QColor faded(QColor color, qreal opacity);

// A thin vertical scroll bar: no arrows, a transparent track and a rounded handle in `handle`, brighter
// under the pointer. The desktop's own bar would glare beside the dark panels.
void styleScrollBar(QScrollBar* bar, const QColor& handle);

// The program's menus in the theme's colours: the panel colour behind, the foreground text, the
// accent under the pointer. As a style sheet, so that a menu bar passes it on to the menus it drops.
QString menuSheet(const CyberTheme& theme);
void styleMenu(QMenu* menu, const CyberTheme& theme);

// The "modified" mark: a warm orange that reads on dark and light chrome alike.
inline constexpr QColor systemOrange{0xFF, 0x9F, 0x0A};

} // namespace ChromeStyle
