/*
 * Shows a status text whose constructor, setTheme and setMessage all finish in restyle(), which
 * recolours the label from the stored theme and optional colour.
 */
#include "ui/widgetkit/WidgetMessage.h"

#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"

WidgetMessage::WidgetMessage(const CyberTheme& theme, const QString& text, std::optional<QColor> color, QWidget* parent)
    : QLabel(parent), m_theme(theme), m_color(color)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setFont(WidgetFonts::mono());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setText(text);
    restyle();
}

void WidgetMessage::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    restyle();
}

void WidgetMessage::setMessage(const QString& text, std::optional<QColor> color)
{
    setText(text);
    // Leaving the colour out clears an earlier one.
    m_color = color;
    restyle();
}

QColor WidgetMessage::color() const
{
    // Worked out on each call, so the default follows a new theme while a given colour outlasts
    // it.
    return m_color.value_or(CyberTheme::color(m_theme.fg, 0.7));
}

void WidgetMessage::restyle()
{
    ChromeStyle::setTextColor(this, color());
}
