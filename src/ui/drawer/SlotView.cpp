#include "ui/drawer/SlotView.h"

#include "core/base/OutsideText.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/drawer/SlotKeys.h"
#include "core/shell/SessionContext.h"
#include "core/widgetkit/WidgetContext.h"
#include "ui/drawer/ChipStrip.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/theme/NeonShadow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kGlowRoom = 3; // the selected slot's glow is drawn inside the widget's own rectangle
constexpr int kInset = 8;

QString badgeLabel(int index)
{
    return QStringLiteral("⌃⇧F") + QString::number(index + 1);
}

// A plain button that is one symbol.
class SymbolButton : public Keyless<QAbstractButton> {
public:
    SymbolButton(const QString& symbol, qreal points, QWidget* parent) : Keyless(parent), m_points(points)
    {
        setSymbol(symbol, Qt::white);
        setCursor(Qt::PointingHandCursor);
    }
    void setSymbol(const QString& symbol, const QColor& color)
    {
        m_symbol = symbol;
        m_color = color;
        setObjectName(symbol);
        updateGeometry();
        update();
    }
    const QString& symbol() const { return m_symbol; }
    QSize sizeHint() const override
    {
        return QSize(int(std::ceil(Symbols::width(m_symbol, m_points))) + 4, int(m_points) + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Symbols::paint(p, m_symbol, QRectF(rect()), m_color, m_points);
    }

private:
    QString m_symbol;
    QColor m_color;
    qreal m_points;
};

} // namespace

// The slot number in a small filled box.
class SlotBadge : public QWidget {
public:
    explicit SlotBadge(QWidget* parent) : QWidget(parent) { setFont(ChromeStyle::chrome()); }
    void set(const QString& text, const QColor& fill, const QColor& ink)
    {
        m_text = text;
        m_fill = fill;
        m_ink = ink;
        setFixedSize(std::max(26, int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + 6), 16);
        update();
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        p.setPen(m_ink);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_fill;
    QColor m_ink;
};

// Symbol, title and a chevron: a click opens the picker. Never truncated.
class SlotTitleButton : public Keyless<QAbstractButton> {
public:
    explicit SlotTitleButton(QWidget* parent) : Keyless(parent)
    {
        setFont(ChromeStyle::chromeBig());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void set(const QString& symbol, const QString& title, const QColor& color)
    {
        m_symbol = symbol;
        m_color = color;
        setText(title);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const qreal w = Symbols::width(m_symbol, 12) + 5 + QFontMetricsF(font()).horizontalAdvance(text()) + 5 +
                        Symbols::width(QStringLiteral("chevron.down"), 9, true);
        return QSize(int(std::ceil(w)), int(std::ceil(QFontMetricsF(font()).height())) + 2);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        qreal x = 0;
        const qreal symbolWidth = Symbols::width(m_symbol, 12);
        Symbols::paint(p, m_symbol, QRectF(x, 0, symbolWidth, height()), m_color, 12);
        x += symbolWidth + 5;
        p.setFont(font());
        p.setPen(m_color);
        const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
        p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + 5;
        Symbols::paint(p, QStringLiteral("chevron.down"), QRectF(x, 0, width() - x, height()), m_color, 9, true);
    }

private:
    QString m_symbol;
    QColor m_color;
};

// Covers the slot while a kind is armed; a click places it here.
class PlacementOverlay : public Keyless<QAbstractButton> {
public:
    explicit PlacementOverlay(QWidget* parent) : Keyless(parent) { setCursor(Qt::PointingHandCursor); }
    void set(const WidgetKindRules& kind, int index, const CyberTheme& theme)
    {
        m_symbol = kind.symbol();
        m_theme = theme;
        setText(QStringLiteral("PLACE ") + kind.title() + QStringLiteral("\nIN SLOT ") + QString::number(index + 1));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(frame, 4, 4);
        p.fillPath(shape, CyberTheme::color(m_theme.bg, 0.85));
        QPen dash(m_theme.secondaryColor(), 2);
        dash.setDashPattern({3, 2}); // 6 on, 4 off at width 2
        p.strokePath(shape, dash);

        const QFont& font = ChromeStyle::chromeBig();
        const qreal lineHeight = QFontMetricsF(font).height();
        const qreal total = 26 + 6 + 2 * lineHeight;
        const qreal top = (height() - total) / 2;
        Symbols::paint(p, m_symbol, QRectF(0, top, width(), 26), m_theme.secondaryColor(), 22);
        p.setFont(font);
        p.setPen(m_theme.secondaryColor());
        p.drawText(QRectF(0, top + 32, width(), 2 * lineHeight), Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QString m_symbol;
    CyberTheme m_theme;
};

SlotView::SlotView(DrawerWindowState& drawerState, WidgetViews views, const CyberTheme& theme, const QUuid& slotID,
                   WindowKeyboard& keyboard, QWidget* parent, const WidgetServices& services)
    : QWidget(parent), m_drawerState(drawerState), m_drawer(drawerState.model()), m_theme(theme), m_slotID(slotID),
      m_services(services),

      m_views(std::move(views)), m_column(new QVBoxLayout(this)), m_badge(new SlotBadge(this)),
      m_title(new SlotTitleButton(this)), m_keyboard(new QLabel(this)),
      m_switch(
          new OutlineButton(QStringLiteral("Switch"), QStringLiteral("arrow.triangle.2.circlepath"), {}, {}, this)),
      m_gear(new SymbolButton(QStringLiteral("gearshape"), 12, this)),
      m_pin(new SymbolButton(QStringLiteral("pin"), 12, this)), m_overlay(new PlacementOverlay(this))
{
    // Not by click: Qt gives a click's focus to the nearest parent that takes it by click, and a button
    // that takes none would hand the keyboard to its slot. A click no button takes selects the slot
    // itself (mousePressEvent).
    setFocusPolicy(Qt::TabFocus);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_keyboard->setTextFormat(Qt::PlainText);
    m_keyboard->setText(Symbols::glyph(QStringLiteral("keyboard")));
    m_keyboard->setToolTip(QStringLiteral("Keyboard focus is here — Esc returns to the terminal"));
    m_keyboard->hide();
    // Only its symbol when the header is short of space.
    m_switch->setCollapsible(QStringLiteral("Switch widget"));
    connect(m_switch, &QAbstractButton::clicked, this, [this] { m_drawerState.openPicker(m_index); });
    connect(m_title, &QAbstractButton::clicked, this, [this] { m_drawerState.openPicker(m_index); });
    connect(m_gear, &QAbstractButton::clicked, this, [this] { m_drawerState.openSettings(m_index); });
    m_gear->setToolTip(QStringLiteral("Widget settings"));
    connect(m_pin, &QAbstractButton::clicked, this, &SlotView::flipPin);
    connect(m_overlay, &QAbstractButton::clicked, this, [this] {
        if (const auto kind = m_drawerState.armed()) {
            m_drawerState.set(m_index, *kind);
            m_drawerState.setArmed(std::nullopt);
        }
    });

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(m_badge);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_keyboard);
    header->addWidget(m_switch);
    header->addWidget(m_gear);
    header->addWidget(m_pin);

    const int margin = kGlowRoom + kInset;
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_column->setSpacing(6);
    m_column->addLayout(header);
    m_overlay->hide();

    connect(&drawerState, &DrawerWindowState::armedChanged, this, &SlotView::refreshOverlay);
    m_keeper = &keyboard;
    m_focusLink = connect(&keyboard, &WindowKeyboard::moved, this, &SlotView::focusMoved);
    connect(&keyboard, &WindowKeyboard::pressed, this, &SlotView::pressedOn);
}

SlotView::~SlotView()
{
    // The base class drops the keyboard as it goes, and what is left of this object must not hear of it.
    disconnect(m_focusLink);
}

bool SlotView::hasSlot() const
{
    return m_drawer.contains(m_index) && m_drawer.slotList()[m_index].id == m_slotID;
}

void SlotView::sync(int index, bool focused)
{
    m_index = index;
    m_focused = focused;
    if (!hasSlot())
        return;
    const WidgetKind kind = m_drawer.slotList()[index].kind;
    if (!m_built || kind != m_kind) {
        m_kind = kind;
        rebuildWidget();
    } else {
        pushContext();
    }
    refreshHeader();
    refreshOverlay();
    update();
}

int SlotView::frameHeight() const
{
    return m_column->itemAt(0)->sizeHint().height() + m_column->spacing() + 2 * (kGlowRoom + kInset);
}

QSize SlotView::minimumSizeHint() const
{
    const int margins = 2 * (kGlowRoom + kInset);
    return QSize(m_column->itemAt(0)->minimumSize().width() + margins, frameHeight() + m_widgetMinimum);
}

QSize SlotView::sizeHint() const
{
    return QSize(minimumSizeHint().width(), frameHeight() + m_widgetPreferred);
}

SlotHeights::Need SlotView::heightNeed() const
{
    SlotHeights::Need need{minimumSizeHint().height(), sizeHint().height()};
    for (int step : m_widgetSteps)
        need.steps << frameHeight() + step;
    return need;
}

void SlotView::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    if (m_widget) {
        m_widget->setTheme(theme);
        backWidget();
    }
    refreshHeader();
    refreshOverlay();
    update();
}

// The widget lies wholly on the card, so it fills its own rectangle with the card's colour: a frame of an
// animated widget then repaints the widget alone, not the slot's card and glow beneath it.
void SlotView::backWidget()
{
    QPalette palette = m_widget->palette();
    palette.setColor(QPalette::Window, m_theme.cardColor());
    m_widget->setPalette(palette);
    m_widget->setAutoFillBackground(true);
}

void SlotView::setHostContext(bool widgetsActive, double panelScale)
{
    const bool rescaled = panelScale != m_panelScale;
    m_widgetsActive = widgetsActive;
    m_panelScale = panelScale;
    pushContext();
    if (rescaled)
        measureWidget(true);
}

void SlotView::measureWidget(bool fresh)
{
    // A widget may ask for its least height by hint or by a minimum set on it; either binds the layout.
    // The slot's own least is for panels of rows, which need it to show some whole: a panel with no
    // rows that shows all it has in less (a one-line message) is given no more, and the height goes to
    // panels with rows to show.
    const QList<int> rowSteps = m_widget ? m_widget->rowSteps() : QList<int>();
    int floor = widgetMinimumHeight;
    if (m_widget && rowSteps.isEmpty() && m_widget->sizeHint().height() > 0)
        floor = std::min(floor, m_widget->sizeHint().height());
    const int least =
        m_widget ? std::max({floor, m_widget->minimumSizeHint().height(), m_widget->minimumHeight()}) : floor;
    const int preferred = m_widget ? std::max(least, m_widget->sizeHint().height()) : least;
    QList<int> steps;
    for (int step : rowSteps) {
        step = std::max(step, floor);
        if (step <= preferred && (steps.isEmpty() || step > steps.last()))
            steps << step;
    }
    // Between shares the heights are held, so the panel keeps its place while its content changes;
    // only a least height that grew (what must show) is taken at once. A widget that wants another
    // height (its first data, rows gained or lost) asks the drawer for a new share.
    if (!fresh && least <= m_widgetMinimum) {
        if (preferred != m_widgetPreferred || steps != m_widgetSteps)
            emit wantsShare();
        return;
    }
    if (least == m_widgetMinimum && preferred == m_widgetPreferred && steps == m_widgetSteps)
        return;
    m_widgetMinimum = least;
    m_widgetPreferred = preferred;
    m_widgetSteps = steps;
    updateGeometry();
}

void SlotView::setSession(SessionContext* session)
{
    m_session = session;
    if (m_widget)
        m_widget->setSession(session);
}

void SlotView::rebuildWidget()
{
    // The widget's identity is its kind: a new kind starts with fresh state.
    const bool replacing = m_built;
    // The user's place goes with the widget, the slot's frame too (a slot focused by its chord, or the
    // panel that replaced the widget opened from it): the keyboard must not stay on what takes no text.
    const bool hadPlace = replacing && m_keeper && (m_keeper->placeIn(*this) || m_keeper->holds(*this));
    delete m_widget;
    m_widget = m_views.view(m_kind, m_theme).release();
    m_widget->setParent(this);
    m_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_widget, &CyberWidget::typingStarted, this, [this](QWidget* field) {
        if (field && m_keeper)
            m_keeper->give(*field);
    });
    backWidget();
    if (m_session)
        m_widget->setSession(m_session);
    m_column->addWidget(m_widget, 1);
    m_built = true;
    pushContext();
    measureWidget(true);
    m_overlay->raise();
    if (replacing)
        fadeIn(m_widget);
    if (hadPlace) {
        // The new widget's field where it has one; else the terminal.
        if (QWidget* field = m_widget->typingField(); field && field->isEnabled()) {
            m_keeper->give(*field);
        } else {
            if (hasSlot() && m_drawerState.keyFocusSlot() == m_index)
                m_drawerState.focusTerminal();
            m_keeper->toTerminal();
        }
    }
}

void SlotView::fadeIn(QWidget* widget)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(250);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // The effect renders the widget off screen on every frame: drop it once the fade is done.
    connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlotView::pushContext()
{
    if (m_widget && hasSlot())
        m_widget->setContext(m_drawer.contextFor(m_index, m_widgetsActive, m_panelScale, m_services));
}

void SlotView::refreshHeader()
{
    if (!hasSlot())
        return;
    const WidgetSlot& slot = m_drawer.slotList()[m_index];
    m_badge->set(badgeLabel(m_index), m_focused ? m_theme.primaryColor() : CyberTheme::color(m_theme.fg, 0.4),
                 m_theme.bgColor());
    m_title->set(m_drawer.rules().of(slot.kind).symbol(), m_drawer.displayTitle(m_index), m_theme.primaryColor());
    m_title->setToolTip(QStringLiteral("Click to switch widget (Ctrl+Shift+E / Ctrl+Alt+Shift+F%1)").arg(m_index + 1));
    ChromeStyle::setTextColor(m_keyboard, m_theme.okColor());
    m_keyboard->setFont(QFont(font().family(), 11));
    m_keyboard->setVisible(holdsKeyboard());
    m_switch->setColor(m_theme.secondaryColor());
    m_gear->setVisible(!m_drawer.rules().settings(slot.kind).isEmpty());
    static_cast<SymbolButton*>(m_gear)->setSymbol(QStringLiteral("gearshape"), m_theme.primaryColor());
    static_cast<SymbolButton*>(m_pin)->setSymbol(slot.pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                                                 slot.pinned ? m_theme.secondaryColor()
                                                             : CyberTheme::color(m_theme.fg, 0.5));
    m_pin->setToolTip(slot.pinned ? QStringLiteral("Unpin (shuffle may rotate)")
                                  : QStringLiteral("Pin (shuffle skips)"));
}

void SlotView::refreshOverlay()
{
    const auto armed = m_drawerState.armed();
    if (armed) {
        m_overlay->set(m_drawer.rules().of(*armed), m_index, m_theme);
        m_overlay->setGeometry(rect().adjusted(kGlowRoom, kGlowRoom, -kGlowRoom, -kGlowRoom));
        m_overlay->raise();
    }
    m_overlay->setVisible(armed.has_value());
}

QString SlotView::badgeText() const
{
    return m_badge->text();
}

QAbstractButton* SlotView::titleButton() const
{
    return m_title;
}

QAbstractButton* SlotView::gearButton() const
{
    return m_gear;
}

QAbstractButton* SlotView::pinButton() const
{
    return m_pin;
}

QAbstractButton* SlotView::overlay() const
{
    return m_overlay;
}

QString SlotView::overlayText() const
{
    return m_overlay->isHidden() ? QString() : m_overlay->text();
}

void SlotView::flipPin()
{
    if (hasSlot())
        m_drawer.setPinned(m_slotID, !m_drawer.slotList()[m_index].pinned);
}

std::unique_ptr<QMenu> SlotView::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    ChromeStyle::styleMenu(menu.get(), m_theme);
    if (!hasSlot())
        return menu;
    const WidgetSlot slot = m_drawer.slotList()[m_index];
    const int index = m_index;
    for (const WidgetCategory category : WidgetCategory::allCases()) {
        menu->addSection(category.rawValue());
        for (const WidgetKind& kind : m_drawer.rules().kinds()) {
            const WidgetKindRules& rules = m_drawer.rules().of(kind);
            if (rules.category() != category)
                continue;
            // "THERMAL & POWER": the "&" is text, not a mnemonic.
            QAction* action = menu->addAction(OutsideText::forButton(rules.capitalizedTitle()));
            action->setIcon(Symbols::icon(rules.symbol(), menu->palette().color(QPalette::Text)));
            connect(action, &QAction::triggered, this, [this, index, kind] { m_drawerState.set(index, kind); });
        }
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Open Widget Picker…")), &QAction::triggered, this,
            [this, index] { m_drawerState.openPicker(index); });
    if (!m_drawer.rules().settings(slot.kind).isEmpty())
        connect(menu->addAction(QStringLiteral("Widget Settings…")), &QAction::triggered, this,
                [this, index] { m_drawerState.openSettings(index); });
    connect(menu->addAction(slot.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin")), &QAction::triggered, this,
            &SlotView::flipPin);
    QAction* remove = menu->addAction(QStringLiteral("Remove Slot"));
    remove->setObjectName(QStringLiteral("destructive"));
    connect(remove, &QAction::triggered, this, [this, slot] { m_drawer.remove(slot); });
    return menu;
}

bool SlotView::send(const QString& key)
{
    if (m_services.slotKeys)
        m_services.slotKeys->post(m_index, key);
    return true;
}

void SlotView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(kGlowRoom + 0.5, kGlowRoom + 0.5, -kGlowRoom - 0.5, -kGlowRoom - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 4, 4);
    const double glow = std::clamp(m_theme.glow, 0.0, 1.0) * (m_focused ? 0.5 : 0.25);
    const QColor glowColor = CyberTheme::color(m_theme.primary, glow);
    m_glow.paint(p, QRectF(rect()), 4, glowColor, [&](QPainter& mask) { mask.strokePath(shape, QPen(Qt::black, 2)); });
    p.fillPath(shape, m_theme.cardColor());
    QPen border(m_theme.lineColor(), 1);
    if (m_dropTarget)
        border = QPen(m_theme.okColor(), 2);
    else if (m_focused)
        border = QPen(CyberTheme::color(m_theme.primary, 0.9), 2);
    p.strokePath(shape, border);
}

bool SlotView::event(QEvent* event)
{
    // A widget whose least height changed asks for a new layout (updateGeometry); measure it again then.
    if (event->type() == QEvent::LayoutRequest)
        measureWidget();
    return QWidget::event(event);
}

void SlotView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_overlay->isHidden())
        m_overlay->setGeometry(rect().adjusted(kGlowRoom, kGlowRoom, -kGlowRoom, -kGlowRoom));
}

void SlotView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!isVisible())
        m_glow.release(); // a hidden tab's drawer keeps no pictures
}

void SlotView::keyPressEvent(QKeyEvent* event)
{
    if (const auto name = SlotKeys::keyName(event->key()); name && event->modifiers() == Qt::NoModifier) {
        send(*name);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_drawerState.focusTerminal();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // As the Menu key does (the window system turns that one into a context menu event itself): the
        // menu of what holds the keyboard, this slot's unless that has one of its own.
        QWidget* target = QApplication::focusWidget();
        if (!target || !(target == this || isAncestorOf(target)))
            target = this;
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), event->modifiers());
        QApplication::sendEvent(target, &menu);
        event->accept();
        return;
    }
    event->ignore();
}

void SlotView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A slot whose widget takes typing hands the keyboard to its field; one reached backwards from its own
    // controls keeps it, or Shift+Tab could never leave.
    // While a kind is armed the placement covers the widget, and its field would keep Tab from ever
    // reaching the next slot's placement.
    if (event->reason() == Qt::BacktabFocusReason || !m_keeper || m_overlay->isVisible())
        return;
    // Once the keeper has heard of the slot taking it, or it would note the slot as the place.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* field = typingField(); field && hasFocus() && m_keeper)
            m_keeper->give(*field);
    });
}

QWidget* SlotView::typingField() const
{
    QWidget* field = m_widget ? m_widget->typingField() : nullptr;
    return field && field->isVisible() && field->isEnabled() ? field : nullptr;
}

QList<QWidget*> SlotView::tabStops()
{
    // The window's focus chain is a ring in the order widgets were made; a widget built anew (its kind
    // changed) joins it at the end, still before the ring comes round to this slot again.
    QList<QWidget*> stops{this};
    // Under the placement nothing else of the slot can be used.
    if (m_overlay->isVisible())
        return stops << m_overlay;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() &&
            w->isEnabled())
            stops << w;
    return stops;
}

SlotView* SlotView::neighbour(bool next)
{
    if (!parentWidget())
        return nullptr;
    QList<SlotView*> shown;
    for (SlotView* view : parentWidget()->findChildren<SlotView*>(Qt::FindDirectChildrenOnly))
        if (view->isVisible())
            shown << view;
    std::sort(shown.begin(), shown.end(), [](const SlotView* a, const SlotView* b) { return a->index() < b->index(); });
    const qsizetype at = shown.indexOf(this);
    const qsizetype to = at + (next ? 1 : -1);
    if (at < 0 || to < 0 || to >= shown.size())
        return nullptr;
    return shown[to];
}

bool SlotView::focusNextPrevChild(bool next)
{
    const QList<QWidget*> stops = tabStops();
    const qsizetype at = stops.indexOf(window()->focusWidget());
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype to = at + (next ? 1 : -1);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const auto go = [reason](QWidget* stop) {
        // A Tab move within the slots, as Qt's own focus chain makes one: the keeper leaves a control
        // tabbed to alone.
        stop->setFocus(reason);
        // The drawer and a widget's list scroll when they hold more than fits: the control comes into view.
        for (QWidget* w = stop->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w))
                area->ensureWidgetVisible(stop);
    };
    if (to >= 0 && to < stops.size()) {
        go(stops[to]);
        return true;
    }
    SlotView* other = neighbour(next);
    if (!other)
        return QWidget::focusNextPrevChild(next);
    go(next ? other : other->tabStops().last());
    return true;
}

void SlotView::mousePressEvent(QMouseEvent* event)
{
    // Only clicks that no button of the header or of the widget took come here: they select the slot.
    // Where typing goes after a click is pressedOn's.
    if (hasSlot())
        m_drawerState.setFocusedSlot(m_index);
    QWidget::mousePressEvent(event);
}

void SlotView::pressedOn(QWidget* widget)
{
    // The slot's frame and header take no keys: a press there (one that fell through a control, too)
    // leaves the keyboard where the user was typing.
    if (!widget || !m_keeper || !hasSlot() || !m_widget || !(widget == m_widget || m_widget->isAncestorOf(widget)))
        return;
    // A button acts, and what takes a click's keyboard itself (a field) takes it as Qt gives it; a control
    // turned off takes nothing.
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (!w->isEnabled() || qobject_cast<const QAbstractButton*>(w) || (w->focusPolicy() & Qt::ClickFocus))
            return;
    // A chat panel: a click anywhere on it (its transcript, its bare parts) is for its message field.
    if (QWidget* field = typingField()) {
        m_keeper->give(*field);
        return;
    }
    // A panel driven by the slot's keys: the slot takes the keyboard. Any other panel takes no keys, and
    // the keyboard stays where the user was typing.
    if (m_widget->usesSlotKeys() && !holdsKeyboard())
        m_keeper->give(*this);
}

void SlotView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
}

void SlotView::refocus()
{
    // A slot that does not have the keyboard yet gets it from the drawer, and hands it on as it arrives.
    QWidget* field = typingField();
    if (field && m_keeper && holdsKeyboard() && !field->hasFocus())
        m_keeper->give(*field);
}

bool SlotView::holdsKeyboard() const
{
    return m_keeper && m_keeper->holds(*this);
}

SlotView* SlotView::slotHolding(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* slot = qobject_cast<SlotView*>(widget))
            return slot;
    return nullptr;
}

void SlotView::focusMoved(QWidget* old, QWidget* now)
{
    const auto inside = [this](const QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    // A button acts and keeps no keyboard: the window's keeper puts it back.
    if (qobject_cast<QAbstractButton*>(now))
        return;
    const bool was = inside(old);
    const bool is = inside(now);
    if (was == is)
        return; // from one of its own fields to another is not leaving the slot
    if (is) {
        if (hasSlot()) {
            m_drawerState.setFocusedSlot(m_index);
            m_drawerState.setKeyFocusSlot(m_index);
        }
    } else {
        // A menu or another window taking the keyboard for a moment is not the user leaving the slot.
        const bool passing = !now || now->window() != window();
        // Nor is a click into another slot: that slot claims the keyboard itself, and clearing it here
        // first would hand it to the terminal in between.
        if (!passing && !slotHolding(now) && m_drawerState.keyFocusSlot() == m_index)
            m_drawerState.setKeyFocusSlot(std::nullopt);
    }
    refreshHeader();
}

void SlotView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    m_dropTarget = true;
    update();
}

void SlotView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropTarget = false;
    update();
}

void SlotView::dropEvent(QDropEvent* event)
{
    m_dropTarget = false;
    update();
    const auto kind = m_drawer.rules().find(event->mimeData()->text());
    if (!kind || !hasSlot()) {
        event->ignore();
        return;
    }
    m_drawerState.set(m_index, *kind);
    m_drawerState.setArmed(std::nullopt);
    event->acceptProposedAction();
}
