#pragma once
// The colour a widget's text or bar takes, by its role in the theme, so a model can choose it without a
// view. CyberWidget::toneColor() turns it into the theme's colour.
enum class WidgetTone {
    ok,
    warning,
    alert,
    primary,
    secondary,
    fg,
    muted, // the theme's muted colour
    dim,   // the foreground at 70 %
    faint, // the foreground at 50 %
};
