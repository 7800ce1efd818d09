/*
 * Builds a scrolling row with one chip per widget kind and lets the user arm a kind or drag it to
 * a slot. Nothing here stores which chip is selected: a click writes the armed kind to
 * DrawerWindowState, its armedChanged signal runs restyle(), and the chips read the state again as
 * they repaint. A drag bypasses that state and carries the kind in its mime data. The strip
 * filters its chips' events to move focus with the arrow keys and to remember where Tab should
 * return.
 */
#include "ui/drawer/ChipStrip.h"

#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "ui/drawer/SlotView.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/WidgetFonts.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr qreal kSymbolPoints = 9;
constexpr qreal kChipGap = 4;
constexpr qreal kChipPadX = 7;
constexpr qreal kChipPadY = 3;

QFont chipFont()
{
    static const QFont font = ChromeStyle::mono(10, QFont::Medium);
    return font;
}

// While a chip is dragged, only a slot takes it. A text field on the way (IRC's message field) would take
// the kind's name as text; refused there, the drag goes on up to the slot around the field.
class SlotsOnly : public QObject {
public:
    // The filter sits on the whole application, so it must live no longer than one drag; the
    // destructor takes it off again.
    explicit SlotsOnly(const QObject& source) : m_source(source) { qApp->installEventFilter(this); }
    ~SlotsOnly() override { qApp->removeEventFilter(this); }
    SlotsOnly(const SlotsOnly&) = delete;
    SlotsOnly& operator=(const SlotsOnly&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window hears of the drag first and finds the widget under it: only widgets are refused.
        if (event->type() != QEvent::DragEnter || !watched->isWidgetType() || qobject_cast<SlotView*>(watched))
            return false;
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // Drags that did not start from this chip pass through untouched, so text fields still
        // take ordinary text drops.
        if (enter->source() != &m_source)
            return false;
        // Both steps are needed: returning true keeps the event from the widget's own handler, and
        // the ignored state makes Qt offer the drag to the parent next.
        enter->ignore();
        return true;
    }

private:
    const QObject& m_source;
};

// Scrolls sideways with either wheel, without showing a bar.
class SidewaysScroll : public Keyless<QScrollArea> {
public:
    using Keyless::Keyless;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        // The stronger axis wins, and a tie goes to the vertical one. A usual notch of 120 moves
        // the row 60 pixels: turned away from the user, a bar at 100 goes to 40. The bar clamps at
        // its ends.
        const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
        // Accepted even when the row cannot move further, so the wheel does not go on to scroll a
        // parent.
        event->accept();
    }
};

} // namespace

// --- chip --------------------------------------------------------------------------------------------

WidgetChip::WidgetChip(DrawerWindowState& drawerState, WidgetKind kind, const CyberTheme& theme, QWidget* parent)
    : Keyless(parent), m_drawerState(drawerState), m_kind(kind), m_theme(theme)
{
    setText(rules().capitalizedTitle());
    setFont(chipFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(rules().blurb() + QStringLiteral(" — click, then click a slot (or drag onto a slot)"));
    // The state is read at the moment of the click: the armed chip clears it, and a chip clicked
    // while another kind is armed simply replaces that kind.
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_drawerState.setArmed(isSelected() ? std::nullopt : std::optional<WidgetKind>(m_kind)); });
}

const WidgetKindRules& WidgetChip::rules() const
{
    return m_drawerState.model().rules().of(m_kind);
}

bool WidgetChip::isSelected() const
{
    // An empty optional equals no kind, so with nothing armed every chip is unselected.
    return m_drawerState.armed() == m_kind;
}

void WidgetChip::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    update();
}

QSize WidgetChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Must add up the same parts that paintEvent() lays out, or the title is cut. A 10 wide symbol
    // and a 50.3 wide title give 10 + 4 + 50.3 = 64.3, plus 14 of padding is 78.3, rounded up to
    // 79.
    const qreal w = Symbols::width(rules().symbol(), kSymbolPoints) + kChipGap + metrics.horizontalAdvance(text());
    return QSize(int(std::ceil(w + 2 * kChipPadX)), int(std::ceil(metrics.height() + 2 * kChipPadY)));
}

void WidgetChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    // The half-pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_theme.secondaryColor());
        p.drawRoundedRect(capsule, radius, radius);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(selected ? m_theme.secondaryColor() : CyberTheme::color(m_theme.primary, 0.55), 1));
    p.drawRoundedRect(capsule, radius, radius);

    // On the filled capsule the background colour serves as ink, so the title stays readable
    // against the fill.
    const QColor ink = selected ? m_theme.bgColor() : m_theme.primaryColor();
    const qreal symbolWidth = Symbols::width(rules().symbol(), kSymbolPoints);
    Symbols::paint(p, rules().symbol(), QRectF(kChipPadX, 0, symbolWidth, height()), ink, kSymbolPoints);
    p.setFont(font());
    p.setPen(ink);
    const qreal x = kChipPadX + symbolWidth + kChipGap;
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void WidgetChip::mousePressEvent(QMouseEvent* event)
{
    m_pressAt = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void WidgetChip::mouseMoveEvent(QMouseEvent* event)
{
    // Until the pointer has gone the platform's drag distance from the press, the move stays with
    // the button, so a slightly shaky click still arms the chip.
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    // A drag, not a click: dragging never arms.
    setDown(false);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(payload());
    drag->setMimeData(data);
    drag->setPixmap(grab());
    // Must exist before exec() and outlive it: exec() returns only when the drag has ended, and
    // the filter has to see each drag enter until then.
    const SlotsOnly slotsOnly(*this);
    drag->exec(Qt::CopyAction);
}

// --- strip -------------------------------------------------------------------------------------------

ChipStrip::ChipStrip(DrawerWindowState& drawerState, const CyberTheme& theme, QWidget* parent)
    : Keyless(parent), m_drawerState(drawerState), m_theme(theme),
      m_title(new QLabel(QStringLiteral("WIDGET LIBRARY"), this)), m_hint(new QLabel(this)),
      m_scroll(new SidewaysScroll(this))
{
    m_title->setFont(ChromeStyle::chrome());
    m_hint->setFont(ChromeStyle::mono(10));
    m_title->setTextFormat(Qt::PlainText);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setMinimumWidth(1); // a narrow drawer cuts the hint rather than widening the panel

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_hint);

    // Has no parent yet; setWidget() below makes the scroll area its owner. The layout and chips
    // go in first, because the scroll area sizes the row from its layout.
    auto* row = new QWidget;
    auto* chips = new QHBoxLayout(row);
    chips->setContentsMargins(0, 1, 0, 1);
    chips->setSpacing(5);
    int chipHeight = 0;
    for (const WidgetKind& kind : drawerState.model().rules().kinds()) {
        auto* chip = new WidgetChip(drawerState, kind, theme, row);
        chip->setObjectName(kind.rawValue());
        chips->addWidget(chip, 0, Qt::AlignVCenter);
        chipHeight = std::max(chipHeight, chip->sizeHint().height());
        // Sends the chip's focus and key events through the strip's eventFilter().
        chip->installEventFilter(this);
        m_chips << chip;
    }
    m_scroll->setWidget(row);
    row->setAutoFillBackground(false); // setWidget() turned it on
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tallest chip plus the row's 1 pixel margins above and below: chips 20 high give 22.
    m_scroll->setFixedHeight(chipHeight + 2);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(5);
    column->addLayout(titleRow);
    column->addWidget(m_scroll);

    // Escape disarms wherever the keyboard is in the window; only while armed, since otherwise it is
    // the terminal's.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WindowShortcut);
    connect(m_escape, &QShortcut::activated, this, [this] { m_drawerState.setArmed(std::nullopt); });

    connect(&drawerState, &DrawerWindowState::armedChanged, this, &ChipStrip::restyle);
    // Sets the first hint, colours and Escape state. It has to come after m_escape is created,
    // which restyle() uses without a check.
    restyle();
}

void ChipStrip::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    for (WidgetChip* chip : m_chips)
        chip->setTheme(theme);
    restyle();
}

WidgetChip* ChipStrip::chip(WidgetKind kind) const
{
    for (WidgetChip* chip : m_chips)
        if (chip->kind() == kind)
            return chip;
    return nullptr;
}

WidgetChip* ChipStrip::tabEntry() const
{
    // An armed kind that has no chip here falls through to the next choice.
    if (const auto armed = m_drawerState.armed())
        if (WidgetChip* found = chip(*armed))
            return found;
    // A QPointer, so it reads as null once the chip is destroyed.
    if (m_lastFocused)
        return m_lastFocused;
    return m_chips.isEmpty() ? nullptr : m_chips.first();
}

void ChipStrip::tabTo(WidgetChip* chip, bool forwards)
{
    // Accepts null, which tabEntry() returns for a strip without chips.
    if (!chip)
        return;
    // A Tab move, which the keeper leaves alone.
    chip->setFocus(forwards ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_scroll->ensureWidgetVisible(chip, 8, 0);
}

bool ChipStrip::eventFilter(QObject* watched, QEvent* event)
{
    auto* from = qobject_cast<WidgetChip*>(watched);
    if (!from || !m_chips.contains(from))
        return Keyless::eventFilter(watched, event);
    // Recorded however the focus arrived, not only through tabTo(), and passed on so the chip
    // still handles it.
    if (event->type() == QEvent::FocusIn) {
        m_lastFocused = from;
        return Keyless::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return Keyless::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Keypad arrows carry the keypad modifier and count as plain ones; a combination such as
    // Ctrl+Left is left to others.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return Keyless::eventFilter(watched, event);
    const qsizetype at = m_chips.indexOf(from);
    qsizetype to = at;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        to = at - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        to = at + 1;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = m_chips.size() - 1;
        break;
    default:
        return Keyless::eventFilter(watched, event);
    }
    // Along the row, stopping at its ends; Tab is the way out.
    to = std::clamp<qsizetype>(to, 0, m_chips.size() - 1);
    // With five chips, Right on index 4 asks for 5, is clamped to 4 and moves nothing. The key is
    // consumed even so, since QAbstractButton would otherwise use the arrow to move focus itself.
    if (to != at)
        tabTo(m_chips[to], to > at);
    return true;
}

QString ChipStrip::hint() const
{
    return m_hint->text();
}

QColor ChipStrip::hintColor() const
{
    return m_hint->palette().color(QPalette::WindowText);
}

void ChipStrip::restyle()
{
    const bool armed = m_drawerState.armed().has_value();
    m_escape->setEnabled(armed);
    m_hint->setText(armed ? armedHint : idleHint);
    ChromeStyle::setTextColor(m_hint, armed ? m_theme.okColor() : CyberTheme::color(m_theme.fg, 0.5));
    ChromeStyle::setTextColor(m_title, m_theme.secondaryColor());
    // The chips hold no selected flag, so a repaint is enough to show a new armed kind.
    for (WidgetChip* chip : m_chips)
        chip->update();
    update();
}

void ChipStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(CyberTheme::color(m_theme.secondary, 0.4), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
