#pragma once
// The frame around one drawer slot: a header (number badge, title that opens the picker, keyboard mark,
// switch, settings and pin buttons) over the slot's widget. It forwards Space and the arrows to the
// widget while it has the keyboard (quorTermSlotKey), places an armed kind when clicked, takes kinds
// dropped as plain text, and offers every kind and the slot commands in its context menu. It keeps no
// slot data: it reads the shared DrawerModel by its slot's id and writes only through the model and its
// window's DrawerWindowState.
#include "core/drawer/SlotHeights.h"
#include "core/theme/CyberTheme.h"
#include "core/widgetkit/WidgetKind.h"
#include "core/widgetkit/WidgetServices.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/WidgetViews.h"

#include <QImage>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <memory>

class CyberWidget;
class DrawerModel;
class DrawerWindowState;
class OutlineButton;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;
class SessionContext;
class SlotBadge;
class SlotTitleButton;
class PlacementOverlay;
class WindowKeyboard;

class SlotView : public QWidget {
    Q_OBJECT
public:
    // The slot's widget is made by `views`; `services` reach it through its context. `keyboard` keeps
    // the keyboard of the window the slot is in.
    SlotView(DrawerWindowState& drawerState, WidgetViews views, const CyberTheme& theme, const QUuid& slotID,
             WindowKeyboard& keyboard, QWidget* parent = nullptr, const WidgetServices& services = {});
    ~SlotView() override;

    // Position in the model's slots and whether it is the selected slot; rebuilds the widget when the
    // slot's kind changed and hands it the slot's context otherwise.
    void sync(int index, bool focused);
    void setTheme(const CyberTheme& theme);
    // What the drawer's host says: may widgets run, and the content scale.
    void setHostContext(bool widgetsActive, double panelScale);
    void setSession(SessionContext* session);

    // The least height a slot gives its widget: this, or more for a widget whose must-show rows need
    // more, or less for one that shows all it has in less (a one-line message). Its least, preferred and row heights
    // are taken when the drawer shares its height anew (remeasure()), and in between only when the least grows, so what
    // must show is never cut and a panel keeps its place while its content changes. The drawer's column gives the slots
    // height by them (SlotHeights), and widgets with more to show than fits drop whole rows, counted.
    static constexpr int widgetMinimumHeight = 64;
    QSize minimumSizeHint() const override;
    // Everything the widget has to show.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    SlotHeights::Need heightNeed() const;
    // Takes the widget's heights as they are now, lower ones too: the drawer shares its height anew (a
    // slot came or went, the drawer was resized, a panel wants another height).
    void remeasure() { measureWidget(true); }

    const QUuid& slotID() const { return m_slotID; }
    int index() const { return m_index; }
    bool isSelected() const { return m_focused; }
    bool isDropTarget() const { return m_dropTarget; }
    // The keyboard is in this slot: on the frame or on one of its widget's fields.
    bool holdsKeyboard() const;
    // The slot was focused by a command: a widget that takes typing gets it in its field, even from a
    // control of the slot tabbed to before (where the next letters would press that control).
    void refocus();
    CyberWidget* widget() const { return m_widget; }
    WidgetKind widgetKind() const { return m_kind; }

    // The header's parts, for the drawer's tests.
    QString badgeText() const;
    QAbstractButton* titleButton() const;
    OutlineButton* switchButton() const { return m_switch; }
    QAbstractButton* gearButton() const;
    QAbstractButton* pinButton() const;
    QLabel* keyboardMark() const { return m_keyboard; }
    QAbstractButton* overlay() const;
    QString overlayText() const;

    // The slot's context menu, as a secondary click shows it.
    std::unique_ptr<QMenu> makeContextMenu();
    // Posts quorTermSlotKey for this slot; the key press counts as handled.
    bool send(const QString& key);
    // What Tab stops at in this slot, in order: the slot itself, then its controls and fields.
    QList<QWidget*> tabStops();

signals:
    // The widget wants another height than the one the drawer last shared by: its data came, or it has
    // rows more or fewer.
    void wantsShare();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Tab goes through the slot's own controls, the header's first, then on to the next slot round the
    // drawer (and its library), where Escape still leads back to the terminal.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool hasSlot() const;
    // The widget's field that takes typing (a chat's message field), while it can.
    QWidget* typingField() const;
    // The slot after (or before) this one in the drawer; none past either end, where the drawer's ring
    // goes on to the library.
    SlotView* neighbour(bool next);
    // The slot view the widget lies in, if any.
    static SlotView* slotHolding(QWidget* widget);
    void focusMoved(QWidget* old, QWidget* now);
    // A mouse button went down on `widget` of the window: where typing goes when it is in this slot.
    void pressedOn(QWidget* widget);
    void rebuildWidget();
    void refreshHeader();
    void refreshOverlay();
    void pushContext();
    // `fresh`: take the widget's heights as they are; else only where they grew.
    void measureWidget(bool fresh = false);
    // The header, the gap under it and the margins.
    int frameHeight() const;
    void backWidget();
    void flipPin();
    static void fadeIn(QWidget* widget);

    DrawerWindowState& m_drawerState;
    DrawerModel& m_drawer;
    CyberTheme m_theme;
    QUuid m_slotID;
    int m_index = -1;
    bool m_focused = false;
    bool m_dropTarget = false;
    bool m_widgetsActive = true;
    double m_panelScale = 1.0;
    QPointer<SessionContext> m_session;
    WidgetServices m_services;
    WidgetViews m_views;
    WidgetKind m_kind;
    bool m_built = false;

    QVBoxLayout* m_column;
    SlotBadge* m_badge;
    SlotTitleButton* m_title;
    QLabel* m_keyboard;
    OutlineButton* m_switch;
    QAbstractButton* m_gear;
    QAbstractButton* m_pin;
    CyberWidget* m_widget = nullptr;
    int m_widgetMinimum = widgetMinimumHeight;
    int m_widgetPreferred = widgetMinimumHeight;
    QList<int> m_widgetSteps;
    PlacementOverlay* m_overlay;
    NeonShadow::Cache m_glow; // widgets that animate make their slot repaint often
    // The window's keyboard keeper, which may go first.
    QPointer<WindowKeyboard> m_keeper;
    QMetaObject::Connection m_focusLink;
};
