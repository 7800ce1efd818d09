#pragma once
// Labels of the drawer take their colours from the theme, not from the desktop's palette.
#include <QColor>
#include <QPalette>
#include <QWidget>

inline void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
