#pragma once
// The media panels' pictures: panels side by side on the theme's background.
#include <QColor>
#include <QHBoxLayout>
#include <QPalette>
#include <QWidget>

namespace MediaPicture {

inline QHBoxLayout* row(QWidget& frame, const QColor& background)
{
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, background);
    frame.setPalette(palette);
    auto* row = new QHBoxLayout(&frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(24);
    return row;
}

} // namespace MediaPicture
