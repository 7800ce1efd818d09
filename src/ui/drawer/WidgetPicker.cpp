/*
 * Lays out the picker once in the constructor and refills its cards in rebuild() whenever the
 * query changes. Typing stores the query, puts the highlight at firstPick() and rebuilds; arrow
 * keys reach move() through eventFilter() and only shift the highlight. The highlight is m_sel, an
 * index into results(), which is computed again at each use, so the index means something only for
 * the present query. A click on a card and Return both end in choose(), which sets the slot's kind
 * and then runs the close callback.
 */
#include "ui/drawer/WidgetPicker.h"

#include "core/base/Blanks.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/Symbols.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

using PanelStyle::label;

const QString kHint = QStringLiteral(
    "↑ ↓ ← → move   ⏎ select   esc close   · Ctrl+Shift+E opens this · right-click a slot or drag a chip");

// The outlined row around the search field.
class SearchRow final : public QWidget {
public:
    SearchRow(const CyberTheme& theme, QWidget* parent) : QWidget(parent), m_color(theme.primaryColor()) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(PanelStyle::roundedRect(rect(), 4), QPen(m_color, 1));
    }

private:
    QColor m_color;
};

// One kind's card, painted by hand from its own copies of the theme and the kind's rules. It knows
// nothing of the selection: the picker tells it whether it is highlighted, and a click only runs
// the callback it was given.
class Card final : public QWidget {
public:
    Card(const CyberTheme& theme, const WidgetKindRules& kind, bool current, std::function<void()> choose,
         QWidget* parent)
        : QWidget(parent), m_theme(theme), m_kind(kind), m_current(current), m_choose(std::move(choose))
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Padding, symbol row, gap, title line, gap, two description lines, padding. paintEvent()
        // walks down by the same numbers, so the two must change together. With a title line of 15
        // and a description line of 13 this is 9 + 20 + 5 + 15 + 5 + 26 + 9 = 89.
        setFixedHeight(9 + 20 + 5 + QFontMetrics(titleFont()).height() + 5 + 2 * QFontMetrics(blurbFont()).height() +
                       9);
        // The card paints at most two lines of the description, so the tooltip is where a longer
        // one can be read whole.
        setToolTip(kind.blurb());
    }

    void setHighlighted(bool highlighted)
    {
        // The picker calls this on every card at each move; the check leaves only the cards whose
        // state changes to be repainted.
        if (m_highlighted != highlighted) {
            m_highlighted = highlighted;
            update();
        }
    }
    bool isHighlighted() const { return m_highlighted; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only if the pointer is still over the card, so dragging off it
        // cancels the click. The callback stays last because it ends in the picker's close.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_choose)
            m_choose();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal stroke = m_highlighted ? 2 : 1;
        const QPainterPath shape = PanelStyle::roundedRect(rect(), 5, stroke);
        painter.fillPath(shape, m_highlighted ? CyberTheme::color(m_theme.secondary, 0.15) : m_theme.bgColor());
        painter.strokePath(shape, QPen(m_highlighted ? m_theme.secondaryColor() : m_theme.lineColor(), stroke));

        const QRect inner = rect().adjusted(9, 9, -9, -9);
        // The kind's symbol, drawn as the drawer's chips and slot headers draw it.
        const QRect mark(inner.left(), inner.top(), 20, 20);
        Symbols::paint(painter, m_kind.symbol(), mark,
                       m_highlighted ? m_theme.secondaryColor() : m_theme.primaryColor(), 16);
        if (m_current) {
            painter.setFont(ChromeStyle::mono(9, QFont::Bold));
            painter.setPen(m_theme.okColor());
            painter.drawText(QRect(inner.left(), inner.top(), inner.width(), 20), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("CURRENT"));
        }
        int y = inner.top() + 20 + 5;
        const QFontMetrics titleMetrics(titleFont());
        painter.setFont(titleFont());
        painter.setPen(m_theme.fgColor());
        // A title wider than the card ends in an ellipsis; wrapping it would push the description
        // past the fixed height.
        painter.drawText(QRect(inner.left(), y, inner.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(m_kind.title(), Qt::ElideRight, inner.width()));
        y += titleMetrics.height() + 5;
        painter.setFont(blurbFont());
        painter.setPen(CyberTheme::color(m_theme.fg, 0.6));
        const int blurbHeight = 2 * QFontMetrics(blurbFont()).height();
        painter.drawText(QRect(inner.left(), y, inner.width(), blurbHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_kind.blurb());
    }

private:
    static QFont titleFont() { return ChromeStyle::mono(12, QFont::DemiBold); }
    static QFont blurbFont() { return ChromeStyle::mono(10); }

    CyberTheme m_theme;
    WidgetKindRules m_kind;
    bool m_current;
    bool m_highlighted = false;
    std::function<void()> m_choose;
};

} // namespace

WidgetPicker::WidgetPicker(const CyberTheme& theme, DrawerWindowState& drawerState, int slot,
                           std::function<void()> close, WindowKeyboard& keyboard, QWidget* parent)
    : FloatingPanel(theme, parent), m_drawerState(drawerState), m_drawer(drawerState.model()), m_slot(slot),
      m_close(std::move(close)), m_keyboard(&keyboard)
{
    setPanelSize(panelSize);
    // The id is taken now, while the index still names the slot the user opened. For an index
    // outside the list it stays empty, and choose() then only closes.
    if (m_drawer.contains(slot))
        m_slotID = m_drawer.slotList().at(slot).id;
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    // Slots count from 0 in the model and from 1 on screen, so index 0 reads SLOT 1.
    titleRow->addWidget(label(QStringLiteral("SWITCH WIDGET — SLOT %1").arg(slot + 1),
                              ChromeStyle::mono(15, QFont::Bold), theme.primaryColor(), body()));
    titleRow->addStretch(1);
    auto* closeButton =
        new OutlineButton(QStringLiteral("✕ Close"), QString(), CyberTheme::color(theme.fg, 0.7), {}, body());
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    titleRow->addWidget(closeButton);
    column->addLayout(titleRow);

    auto* searchRow = new SearchRow(theme, body());
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 8, 8, 8);
    searchLayout->addWidget(
        label(QStringLiteral("⌕"), ChromeStyle::mono(16, QFont::Bold), theme.primaryColor(), searchRow));
    m_search = new QLineEdit(searchRow);
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search widgets…"));
    m_search->setFont(ChromeStyle::mono(14));
    // The field keeps the keyboard the whole time; the filter takes the navigation keys from it
    // before it handles them.
    m_search->installEventFilter(this);
    searchLayout->addWidget(m_search, 1);
    column->addWidget(searchRow);
    // The order matters: firstPick() reads results(), which needs the new query, and rebuild()
    // then applies the new m_sel to the new cards.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        m_sel = firstPick();
        rebuild();
    });

    m_scroll = new Keyless<QScrollArea>(body());
    m_scroll->setWidgetResizable(true);
    styleScrollArea(m_scroll);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_cards = new QWidget;
    m_cards->setAutoFillBackground(false);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 4, 0);
    m_cardsLayout->setSpacing(10);
    m_scroll->setWidget(m_cards);
    column->addWidget(m_scroll, 1);

    auto* hint = label(kHint, ChromeStyle::mono(10), CyberTheme::color(theme.fg, 0.5), body());
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Opens with the slot's present kind highlighted. indexOf() gives -1 for a kind not among the
    // results, which becomes 0. This has to come before rebuild(), which applies m_sel.
    if (const std::optional<WidgetKind> current = currentKind())
        m_sel = std::max<qsizetype>(0, results().indexOf(*current));
    rebuild();
}

std::optional<WidgetKind> WidgetPicker::currentKind() const
{
    if (!m_drawer.contains(m_slot))
        return std::nullopt;
    return m_drawer.slotList().at(m_slot).kind;
}

void WidgetPicker::fitTo(const QSize& available)
{
    // Each dimension is limited on its own: an area of 800 by 400 gives a panel of 620 by 400.
    setPanelSize(panelSize.boundedTo(available));
}

QList<WidgetKind> WidgetPicker::results() const
{
    QList<WidgetKind> kinds;
    for (const WidgetKind& kind : m_drawer.rules().kinds())
        if (m_drawer.rules().of(kind).matches(m_query))
            kinds << kind;
    return kinds;
}

int WidgetPicker::firstPick() const
{
    // "clock" also matches SYS STATS by its description ("Clock + live CPU"), listed before WORLD CLOCKS:
    // a kind the user names by its title wins, the whole title first.
    const QString typed = trimmedBlanks(m_query);
    const QList<WidgetKind> kinds = results();
    // A blank query falls back to the first result, since an empty string is contained in every
    // title.
    if (typed.isEmpty())
        return 0;
    // Two passes over the list, whole titles first, then titles that contain the text. A single
    // pass testing both would let an earlier partial match beat a later exact one. The final 0
    // also covers an empty list, so users of the index check it against the size.
    for (const bool whole : {true, false})
        for (int i = 0; i < kinds.size(); ++i) {
            const QString& title = m_drawer.rules().of(kinds[i]).title();
            if (whole ? title.compare(typed, Qt::CaseInsensitive) == 0 : title.contains(typed, Qt::CaseInsensitive))
                return i;
        }
    return 0;
}

QStringList WidgetPicker::headers() const
{
    QStringList titles;
    for (const QLabel* header : m_headers)
        titles << header->text();
    return titles;
}

QWidget* WidgetPicker::card(WidgetKind kind) const
{
    for (const auto& [each, widget] : m_cardWidgets)
        if (each == kind)
            return widget;
    return nullptr;
}

void WidgetPicker::rebuild()
{
    // takeAt() hands over the layout item but not the widget in it, so each is disposed of
    // separately.
    while (QLayoutItem* item = m_cardsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* layout = item->layout())
            layout->deleteLater();
        delete item;
    }
    // Grid layouts go with their section widgets.
    m_headers.clear();
    // These hold plain pointers to widgets now due for deletion, so they are emptied before card()
    // or setSelection() can read them.
    m_cardWidgets.clear();
    m_noMatch = nullptr;

    const QList<WidgetKind> kinds = results();
    const std::optional<WidgetKind> current = currentKind();
    if (kinds.isEmpty()) {
        m_noMatch = label(QStringLiteral("No widgets match “%1”").arg(m_query), ChromeStyle::mono(11, QFont::Medium),
                          theme().alertColor(), m_cards);
        m_noMatch->setWordWrap(true);
        m_cardsLayout->addWidget(m_noMatch);
    }
    for (WidgetCategory category : WidgetCategory::allCases()) {
        QList<WidgetKind> inCategory;
        for (const WidgetKind& kind : kinds)
            if (m_drawer.rules().of(kind).category() == category)
                inCategory << kind;
        // A category with no matching kind gets no heading either.
        if (inCategory.isEmpty())
            continue;
        QLabel* header =
            label(category.title(), ChromeStyle::mono(11, QFont::Medium), theme().secondaryColor(), m_cards);
        m_headers << header;
        m_cardsLayout->addWidget(header);
        auto* section = new QWidget(m_cards);
        auto* grid = new QGridLayout(section);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        // Equal stretch on all columns, filled or not, keeps a category's one or two cards from
        // spreading over the full width.
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        for (int i = 0; i < inCategory.size(); ++i) {
            const WidgetKind kind = inCategory[i];
            // The callback copies the kind, as the loop's variable is gone by the time of a click.
            // When the slot has no current kind, the comparison is false for every card and none
            // is marked.
            auto* cardWidget = new Card(
                theme(), m_drawer.rules().of(kind), current == kind, [this, kind] { choose(kind); }, section);
            // Fills row by row: the fifth card, i = 4, goes to row 1, column 1.
            grid->addWidget(cardWidget, i / columns, i % columns);
            m_cardWidgets.append({kind, cardWidget});
        }
        m_cardsLayout->addWidget(section);
    }
    // Takes up the spare height, so a few cards stay at the top.
    m_cardsLayout->addStretch(1);
    // New cards start without a highlight, so it has to be set again.
    setSelection(m_sel);
}

void WidgetPicker::setSelection(int index)
{
    m_sel = index;
    const QList<WidgetKind> kinds = results();
    // The cast holds because rebuild() puts only Card objects in this list.
    for (const auto& [kind, widget] : m_cardWidgets)
        static_cast<Card*>(widget)->setHighlighted(kinds.indexOf(kind) == m_sel);
    if (m_sel >= 0 && m_sel < kinds.size())
        if (QWidget* target = card(kinds[m_sel])) {
            // Cards made a moment ago have no final positions yet; sizing their container first
            // gives the scroll area real ones to work from.
            m_cards->adjustSize();
            m_scroll->ensureWidgetVisible(target, 0, 8);
        }
}

// Steps through results() as one run, without regard to category breaks, and stops at the ends
// instead of wrapping. With 9 results, Down from 7 asks for 10 and lands on 8; Up from 1 asks for
// -2 and lands on 0.
void WidgetPicker::move(int delta)
{
    const int count = int(results().size());
    // With no results the upper bound below would be -1, under the lower one, which std::clamp
    // does not allow.
    if (count == 0)
        return;
    setSelection(std::clamp(m_sel + delta, 0, count - 1));
}

void WidgetPicker::choose(WidgetKind kind)
{
    // By id: if slots moved while the panel was open, the kind still goes to the slot it was opened for.
    if (m_slotID)
        m_drawerState.set(*m_slotID, kind);
    // Runs even when no slot was set, and comes last because the host may remove the picker in
    // response.
    if (m_close)
        m_close();
}

bool WidgetPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true below keeps a key from the field, so Left and Right move the highlight and
    // not the text cursor.
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return FloatingPanel::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
        move(columns);
        return true;
    case Qt::Key_Up:
        move(-columns);
        return true;
    case Qt::Key_Right:
        move(1);
        return true;
    case Qt::Key_Left:
        move(-1);
        return true;
    case Qt::Key_Escape:
        if (m_close)
            m_close();
        return true;
    case Qt::Key_Return:
    // With no match the index is out of range: the key is swallowed and the picker stays open.
    case Qt::Key_Enter: {
        const QList<WidgetKind> kinds = results();
        if (m_sel >= 0 && m_sel < kinds.size())
            choose(kinds[m_sel]);
        return true;
    }
    default:
        return FloatingPanel::eventFilter(watched, event);
    }
}

// The search field is given the keyboard on the first show only, as m_opened stays true
// afterwards. The timer is tied to this object, so it does not fire once the picker is destroyed,
// and it reads m_sel when it runs.
void WidgetPicker::showEvent(QShowEvent* event)
{
    FloatingPanel::showEvent(event);
    // The search field is where the user types as the picker opens.
    if (!std::exchange(m_opened, true) && m_keyboard)
        m_keyboard->give(*m_search);
    // After the panel is on screen: the opening highlight scrolled into view.
    QTimer::singleShot(0, this, [this] { setSelection(m_sel); });
}
