#pragma once
// The drawer panel beside the terminal: a header with the slot count and the mode badge, the chip strip,
// and one slot view per drawer slot in a vertically scrolling list. Everything it shows comes from the
// shared DrawerModel, and which slot is selected or has the keyboard from its window's DrawerWindowState;
// slot views are kept by slot id, so a slot keeps its widget when others come or go.
//
// The host (the main window) shows it only while the model is open, gives it the width DrawerWidth
// computes, and tells it whether widgets may run, the content scale, the theme and its tab's session.
#include "core/theme/CyberTheme.h"
#include "core/widgetkit/WidgetServices.h"
#include "ui/widgetkit/WidgetViews.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class ChipStrip;
class DrawerModel;
class DrawerWindowState;
class QLabel;
class QScrollArea;
class SessionContext;
class SlotColumn;
class SlotView;
class WindowKeyboard;

class WidgetDrawer : public QWidget {
    Q_OBJECT
public:
    // Every slot's widget is made by `views` and gets `services` in its context, with the drawer's own
    // slot keys. `keyboard` keeps the keyboard of the window the drawer is in; one not attached to a window
    // yet (a drawer shown alone) keeps the drawer's.
    WidgetDrawer(DrawerWindowState& drawerState, WindowKeyboard& keyboard, WidgetViews views, const CyberTheme& theme,
                 QWidget* parent = nullptr, const WidgetServices& services = {});
    ~WidgetDrawer() override;

    void setTheme(const CyberTheme& theme);
    // `widgetsActive` and `widgetPanelScale` for every widget in every slot.
    void setWidgetsActive(bool active);
    // The drawer's width; widgets get DrawerWidth::contentScale of it. Follows the panel's own width
    // whenever the host resizes it.
    void setPanelWidth(double width);
    // The session of the window the drawer sits in (the main tab's when none is given).
    void setSession(SessionContext* session);

    DrawerModel& drawer() const { return m_drawer; }
    DrawerWindowState& drawerState() const { return m_drawerState; }
    bool widgetsActive() const { return m_widgetsActive; }
    double panelScale() const { return m_panelScale; }
    QString countText() const;
    QString badgeText() const;
    QColor badgeColor() const;
    ChipStrip* chipStrip() const { return m_chips; }
    QScrollArea* slotScroll() const { return m_scroll; }
    // In slot order.
    QList<SlotView*> slotViews() const;
    SlotView* slotView(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab goes round the drawer: the library (one stop), then each slot with its controls, then back to
    // the library.
    bool focusNextPrevChild(bool next) override;

private:
    void syncSlots();
    void syncFocus();
    void showKeyboardPlace(QWidget* field);
    void syncHeader();

    DrawerWindowState& m_drawerState;
    DrawerModel& m_drawer;
    CyberTheme m_theme;
    bool m_widgetsActive = true;
    double m_panelScale = 1.0;
    QPointer<SessionContext> m_session;
    WidgetServices m_services;
    WidgetViews m_kindViews;
    std::optional<int> m_keyFocus;

    QLabel* m_title;
    QLabel* m_count;
    QLabel* m_badge;
    ChipStrip* m_chips;
    QScrollArea* m_scroll;
    QWidget* m_list;
    SlotColumn* m_listLayout;
    QHash<QUuid, SlotView*> m_views;
    QList<SlotView*> m_order;
    QPointer<WindowKeyboard> m_keyboard; // the window's, which may go first
    bool m_handingDrag = false;          // a drag event on its way to a slot
};
