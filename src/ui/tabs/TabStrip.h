#pragma once
// The strip of tab chips above a window's terminal: one chip per member of the window's group, in the
// group's order, then the "New Tab" button. It holds no state of its own: it follows the registry and
// the "alwaysShowTabBar" setting and only forwards clicks to the registry. With one tab it takes no
// space, unless the setting asks for it or that tab is being renamed. Any window may place one above
// its terminal; dragging its empty space moves the window.
//
//   | 10 | [chip] 8 [chip] 8 [chip] ...  (scrolls sideways) | 8 [+ New Tab] | 10 |   34 px high
//   +-------------------------------------------------------------------------+   1 px activeBorder 0.35
#include "core/term/TabStripPalette.h"
#include "core/theme/CyberTheme.h"
#include "ui/term/TabCenter.h"

#include <QHash>
#include <QWidget>
#include <memory>

class Defaults;
class NewTabButton;
class QHBoxLayout;
class QScrollArea;
class TabChip;
class TermSession;

namespace NeonShadow {
class Cache;
}

class TabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 34;
    static constexpr int chipSpacing = 8;
    static constexpr double glowRadius = 6;

    // Follows "alwaysShowTabBar" in `defaults`.
    TabStrip(TabCenter& tabs, Defaults& defaults, std::shared_ptr<TermSession> session, const CyberTheme& theme,
             QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);
    const std::shared_ptr<TermSession>& session() const { return m_session; }
    const TabStripPalette& stripPalette() const { return m_palette; }

    // The chips in strip order.
    QList<TabChip*> chips() const;
    NewTabButton* newTabButton() const { return m_newTab; }
    // The current chip's glow, kept between paints.
    const NeonShadow::Cache& chipGlow() const;
    // Reads the registry and the setting again; runs on every change of either.
    void rebuild();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class ChipRow;

    TabCenter& m_tabs;
    Defaults& m_defaults;
    std::shared_ptr<TermSession> m_session;
    TabStripPalette m_palette;
    QScrollArea* m_scroll = nullptr;
    ChipRow* m_row = nullptr;
    QHBoxLayout* m_chipLayout = nullptr;
    NewTabButton* m_newTab = nullptr;
    // Kept by id across rebuilds, so a chip being renamed keeps its field and draft.
    QHash<QUuid, TabChip*> m_chips;
    bool m_ruleHidden = false;
};
