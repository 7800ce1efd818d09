#pragma once
// The settings window's RENDERING section: pickers for the renderer, the effect and the parser mode,
// and a line that says what draws the terminal now.
#include "core/theme/CyberTheme.h"

#include <QWidget>

class QComboBox;
class QLabel;
class RenderSettings;

class RenderSettingsSection : public QWidget {
    Q_OBJECT
public:
    RenderSettingsSection(const CyberTheme& theme, RenderSettings& render, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    QComboBox* rendererPicker() const { return m_renderer; }
    QComboBox* fxPicker() const { return m_fx; }
    QComboBox* parserPicker() const { return m_parser; }
    QLabel* statusLine() const { return m_status; }
    // The status line's text and colour for the current state.
    QString statusText() const;
    QColor statusColor() const;

private:
    void refresh();

    CyberTheme m_theme;
    RenderSettings& m_render;
    QLabel* m_header = nullptr;
    QComboBox* m_renderer = nullptr;
    QComboBox* m_fx = nullptr;
    QComboBox* m_parser = nullptr;
    QLabel* m_status = nullptr;
    QList<QLabel*> m_labels;
};
