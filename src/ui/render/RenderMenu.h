#pragma once
// The status bar's renderer menu: the live renderer state as a small outlined label, and a menu
// with the renderer and effect choices (and the GPU failure, when there is one).
#include "core/theme/CyberTheme.h"
#include "ui/kit/Keyless.h"

#include <QToolButton>

class QAction;
class QActionGroup;
class QMenu;
class RenderSettings;

class RenderMenu : public Keyless<QToolButton> {
    Q_OBJECT
public:
    RenderMenu(const CyberTheme& theme, RenderSettings& render, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);
    // The colour of the label and outline: alert on a GPU failure, ok while the GPU draws, else the
    // foreground at 0.7.
    QColor stateColor() const;

    // The menu's entries, for the status bar's keyboard users and for tests.
    QMenu* choices() const { return m_menu; }
    QAction* failureItem() const { return m_failure; }

private:
    void refresh();

    CyberTheme m_theme;
    RenderSettings& m_render;
    QMenu* m_menu = nullptr;
    QActionGroup* m_renderers = nullptr;
    QActionGroup* m_effects = nullptr;
    QAction* m_failure = nullptr;
};
