#pragma once
// A widget's status text (empty, waiting, failed): wrapped, anchored at the top-left of the space it
// has, in the theme's foreground at 70 % unless a colour is given.
#include "core/theme/CyberTheme.h"

#include <QLabel>
#include <optional>

class WidgetMessage : public QLabel {
    Q_OBJECT
public:
    WidgetMessage(const CyberTheme& theme, const QString& text, std::optional<QColor> color = std::nullopt,
                  QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);
    void setMessage(const QString& text, std::optional<QColor> color = std::nullopt);
    QColor color() const;

private:
    void restyle();

    CyberTheme m_theme;
    std::optional<QColor> m_color;
};
