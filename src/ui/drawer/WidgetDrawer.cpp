#include "ui/drawer/WidgetDrawer.h"

#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWidth.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/drawer/SlotKeys.h"
#include "core/shell/SessionContext.h"
#include "ui/drawer/ChipStrip.h"
#include "ui/drawer/SlotColumn.h"
#include "ui/drawer/SlotView.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

WidgetDrawer::WidgetDrawer(DrawerWindowState& drawerState, WindowKeyboard& keyboard, WidgetViews views,
                           const CyberTheme& theme, QWidget* parent, const WidgetServices& services)
    : QWidget(parent), m_drawerState(drawerState), m_drawer(drawerState.model()), m_theme(theme), m_services(services),
      m_kindViews(std::move(views)), m_title(new QLabel(QStringLiteral("// WIDGET DRAWER"), this)),
      m_count(new QLabel(this)), m_badge(new QLabel(this)), m_chips(new ChipStrip(drawerState, theme, this)),
      m_scroll(new Keyless<QScrollArea>(this)), m_list(new QWidget), m_listLayout(new SlotColumn(m_list))
{
    m_keyboard = &keyboard;
    if (!keyboard.window())
        keyboard.attach(*this, [] { return nullptr; });
    m_services.slotKeys = new SlotKeys(this);
    m_services.keyboard = &keyboard;
    m_services.drawer = &m_drawer;
    m_title->setFont(ChromeStyle::chromeBig());
    m_count->setFont(ChromeStyle::chrome());
    m_badge->setFont(ChromeStyle::chrome());
    for (QLabel* label : {m_title, m_count, m_badge})
        label->setTextFormat(Qt::PlainText);

    auto* header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addWidget(m_count);
    header->addStretch(1);
    header->addWidget(m_badge);

    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Like the slots, it takes no click's keyboard for the buttons inside it.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(m_chips);
    column->addWidget(m_scroll, 1);

    connect(&m_drawer, &DrawerModel::slotsChanged, this, &WidgetDrawer::syncSlots);
    connect(&drawerState, &DrawerWindowState::focusChanged, this, &WidgetDrawer::syncFocus);
    connect(&drawerState, &DrawerWindowState::focusAsked, this, [this](int index) {
        if (index < 0 || index >= m_order.size())
            return;
        // The model may still name the slot the keyboard left for a button as the drawer shut, though the
        // user has worked elsewhere since: asked again, the slot takes it.
        if (!m_order[index]->holdsKeyboard())
            m_keyboard->give(*m_order[index]);
        m_order[index]->refocus();
    });
    // Whatever brought the keyboard into a slot (a slot chord, the keeper returning it, Tab), the user sees
    // where typing goes: the slot is scrolled into view, its field at least. Laid out first, since a chord
    // may also have just opened the drawer.
    connect(&keyboard, &WindowKeyboard::moved, this, [this](QWidget*, QWidget* now) {
        if (!now || !m_list->isAncestorOf(now))
            return;
        QTimer::singleShot(0, this, [this, field = QPointer<QWidget>(now)] { showKeyboardPlace(field); });
    });
    connect(&m_drawer, &DrawerModel::shuffleChanged, this, &WidgetDrawer::syncHeader);
    connect(&m_drawer, &DrawerModel::panicChanged, this, &WidgetDrawer::syncHeader);
    m_keyFocus = drawerState.keyFocusSlot();
    syncSlots();
    setTheme(theme);
}

WidgetDrawer::~WidgetDrawer() = default;

void WidgetDrawer::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    m_chips->setTheme(theme);
    for (SlotView* view : std::as_const(m_order))
        view->setTheme(theme);
    ChromeStyle::setTextColor(m_title, theme.primaryColor());
    ChromeStyle::setTextColor(m_count, CyberTheme::color(theme.fg, 0.5));
    ChromeStyle::styleScrollBar(m_scroll->verticalScrollBar(), CyberTheme::color(theme.primary, 0.5));
    syncHeader();
    update();
}

bool WidgetDrawer::focusNextPrevChild(bool next)
{
    QWidget* focus = window()->focusWidget();
    QList<SlotView*> shown;
    for (SlotView* view : std::as_const(m_order))
        if (view->isVisible())
            shown << view;
    if (!focus || !isAncestorOf(focus))
        return QWidget::focusNextPrevChild(next);
    if (!m_chips->isAncestorOf(focus)) {
        // Past the last slot's last control, or before the first slot: the library.
        m_chips->tabTo(m_chips->tabEntry(), next);
        return true;
    }
    if (shown.isEmpty())
        return true;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    // A Tab move, which the keeper leaves alone.
    QWidget* to = next ? shown.first() : shown.last()->tabStops().last();
    to->setFocus(reason);
    m_scroll->ensureWidgetVisible(to);
    return true;
}

void WidgetDrawer::showKeyboardPlace(QWidget* field)
{
    if (!field || !field->hasFocus() || !m_list->isAncestorOf(field))
        return;
    // A field already in view stays where it is: a click into it must not move it from under the pointer.
    QWidget* viewport = m_scroll->viewport();
    if (viewport->rect().contains(QRect(field->mapTo(viewport, QPoint()), field->size())))
        return;
    for (SlotView* view : std::as_const(m_order))
        if (view->isAncestorOf(field)) {
            m_scroll->ensureWidgetVisible(view, 0, 0);
            break;
        }
    m_scroll->ensureWidgetVisible(field, 0, 8); // a slot taller than the drawer still shows its field
}

void WidgetDrawer::setWidgetsActive(bool active)
{
    m_widgetsActive = active;
    for (SlotView* view : std::as_const(m_order))
        view->setHostContext(m_widgetsActive, m_panelScale);
}

void WidgetDrawer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setPanelWidth(width());
}

void WidgetDrawer::setPanelWidth(double width)
{
    const double scale = DrawerWidth::contentScale(width);
    if (scale == m_panelScale)
        return;
    m_panelScale = scale;
    for (SlotView* view : std::as_const(m_order))
        view->setHostContext(m_widgetsActive, m_panelScale);
}

void WidgetDrawer::setSession(SessionContext* session)
{
    m_session = session;
    for (SlotView* view : std::as_const(m_order))
        view->setSession(session);
}

QString WidgetDrawer::countText() const
{
    return m_count->text();
}

QString WidgetDrawer::badgeText() const
{
    return m_badge->text();
}

QColor WidgetDrawer::badgeColor() const
{
    return m_badge->palette().color(QPalette::WindowText);
}

QList<SlotView*> WidgetDrawer::slotViews() const
{
    return m_order;
}

SlotView* WidgetDrawer::slotView(int index) const
{
    return index >= 0 && index < m_order.size() ? m_order[index] : nullptr;
}

void WidgetDrawer::syncSlots()
{
    QList<SlotView*> order;
    QHash<QUuid, SlotView*> kept;
    const QList<WidgetSlot>& slotList = m_drawer.slotList();
    for (const WidgetSlot& slot : slotList) {
        SlotView* view = m_views.take(slot.id);
        if (!view) {
            view = new SlotView(m_drawerState, m_kindViews, m_theme, slot.id, *m_keyboard, m_list, m_services);
            connect(view, &SlotView::wantsShare, this, [this] { m_listLayout->shareAgain(); });
            view->setHostContext(m_widgetsActive, m_panelScale);
            if (m_session)
                view->setSession(m_session);
        }
        kept.insert(slot.id, view);
        order << view;
    }
    qDeleteAll(m_views); // the slots that went
    m_views = kept;
    if (order != m_order) {
        // Re-stack in slot order; views that stay keep their widget.
        for (SlotView* view : std::as_const(order))
            m_listLayout->removeWidget(view);
        for (SlotView* view : std::as_const(order)) {
            m_listLayout->addWidget(view);
            view->show();
        }
    }
    m_order = order;
    syncHeader();
    syncFocus(); // syncs every view with its index and focus
}

void WidgetDrawer::syncFocus()
{
    // A view that rebuilds its widget may release the keyboard as it does: the model is read after.
    for (int i = 0; i < m_order.size(); ++i)
        m_order[i]->sync(i, i == m_drawerState.focusedSlot());
    const std::optional<int> keyFocus = m_drawerState.keyFocusSlot();
    // While a click moves the keyboard from one slot to another, the slot it reached selects itself before
    // the model names it: the keyboard is not pulled back to the slot the model still names.
    bool inAnotherSlot = false;
    for (int i = 0; i < m_order.size(); ++i)
        inAnotherSlot = inAnotherSlot || (keyFocus != i && m_order[i]->holdsKeyboard());
    const bool claim = keyFocus != m_keyFocus || !inAnotherSlot;
    for (int i = 0; i < m_order.size(); ++i)
        if (claim && keyFocus == i && !m_order[i]->holdsKeyboard())
            m_keyboard->give(*m_order[i]);
    if (keyFocus != m_keyFocus) {
        const bool released = m_keyFocus && !keyFocus;
        m_keyFocus = keyFocus;
        // Released by a command (Escape, Focus Terminal) while a slot still has the keyboard, or while the
        // keyboard is nowhere (the control that had it went with its widget): it goes to the terminal. A
        // slot the keyboard already left (a menu, the drawer shut, another field) has nothing to give; the
        // keeper brings the keyboard back to it when that passes.
        bool held = !m_keyboard->focus();
        for (const SlotView* view : std::as_const(m_order))
            held = held || view->holdsKeyboard();
        if (released && held)
            m_keyboard->toTerminal();
    }
}

void WidgetDrawer::syncHeader()
{
    m_count->setText(QString::number(m_drawer.slotCount()) + QStringLiteral(" slots"));
    if (m_drawer.panicOn()) {
        m_badge->setText(QStringLiteral("HACK MODE"));
        ChromeStyle::setTextColor(m_badge, m_theme.alertColor());
    } else if (m_drawer.shuffle()) {
        m_badge->setText(QStringLiteral("SHUFFLE 30s"));
        ChromeStyle::setTextColor(m_badge, m_theme.okColor());
    } else {
        m_badge->setText(QStringLiteral("PINNED"));
        ChromeStyle::setTextColor(m_badge, CyberTheme::color(m_theme.fg, 0.5));
    }
}

void WidgetDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_theme.panelColor());
    p.fillRect(QRectF(0, 0, 1, height()), CyberTheme::color(m_theme.primary, 0.5));
}
