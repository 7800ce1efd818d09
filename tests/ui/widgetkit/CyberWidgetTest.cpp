/*
 * Builds a CyberWidget from a CyberTheme and checks toneColor for nine tones: seven must give a
 * theme colour unchanged, while dim and faint must equal CyberTheme::color applied to the fg value
 * with 0.7 and 0.5.
 */
#include "ui/widgetkit/CyberWidget.h"

#include "UiLoop.h"

#include <gtest/gtest.h>

TEST(CyberWidget, ToneColorIsTheThemesColourForTheRole)
{
    UiLoop::app();
    // Each role has a grey of its own, so a tone that reads the wrong role cannot match by chance.
    const CyberTheme theme({.fg = 0x101010,
                            .primary = 0x202020,
                            .secondary = 0x303030,
                            .ok = 0x404040,
                            .alert = 0x505050,
                            .muted = 0x606060,
                            .warning = 0x707070});
    CyberWidget widget(theme);
    struct Case {
        WidgetTone tone;
        QColor expected;
    };
    const Case cases[] = {
        {WidgetTone::ok, QColor(0x40, 0x40, 0x40)},
        {WidgetTone::warning, QColor(0x70, 0x70, 0x70)},
        {WidgetTone::alert, QColor(0x50, 0x50, 0x50)},
        {WidgetTone::primary, QColor(0x20, 0x20, 0x20)},
        {WidgetTone::secondary, QColor(0x30, 0x30, 0x30)},
        {WidgetTone::fg, QColor(0x10, 0x10, 0x10)},
        {WidgetTone::muted, QColor(0x60, 0x60, 0x60)},
        {WidgetTone::dim, CyberTheme::color(0x101010, 0.7)},
        {WidgetTone::faint, CyberTheme::color(0x101010, 0.5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widget.toneColor(c.tone), c.expected) << int(c.tone);
}
