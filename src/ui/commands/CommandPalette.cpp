/*
 * Shows a searchable list of commands and runs the chosen one. Typing in the field resets the
 * selection and calls rebuild(), which asks results() for the matching commands and makes one row
 * for each. m_sel is the shared state: it indexes both the rows and the results, so the two must
 * have the same order. Return and a click both end in run(), while the event filter on the field
 * handles the arrows and Escape, so the keyboard can stay in the field. The commands are made anew
 * from the models at each call, not cached.
 */
#include "ui/commands/CommandPalette.h"

#include "core/drawer/DrawerWindowState.h"
#include "core/term/SessionLog.h"
#include "core/theme/ThemeStore.h"
#include "ui/chrome/ChromeTheme.h"
#include "ui/commands/SessionActions.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/ChromeSymbol.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <utility>

namespace {

enum Role { IconRole = Qt::UserRole + 1, ActiveRole };

// One result row: icon, title, and "⏎" on the selected one.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(const CyberTheme& theme, QObject* parent) : QStyledItemDelegate(parent), m_theme(theme) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {CommandPalette::paletteWidth - 40, QFontMetrics(ChromeStyle::chromeBig()).height() + 10 + 2};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool active = index.data(ActiveRole).toBool();
        const QRectF box = QRectF(option.rect).adjusted(0.5, 1.5, -0.5, -1.5);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Selection wins for the fill and the ink, but the outline depends on `active` alone, so a
        // selected active row has the secondary fill inside a primary outline.
        if (selected)
            p->setBrush(CyberTheme::color(m_theme.secondary, 0.15));
        else if (active)
            p->setBrush(CyberTheme::color(m_theme.primary, 0.12));
        else
            p->setBrush(Qt::NoBrush);
        p->setPen(active ? QPen(m_theme.primaryColor(), 1) : Qt::NoPen);
        p->drawRoundedRect(box, 4, 4);

        const QColor ink = selected ? m_theme.secondaryColor()
                           : active ? m_theme.primaryColor()
                                    : CyberTheme::color(m_theme.fg, 0.85);
        const QRectF inner = box.adjusted(8, 4, -8, -4);
        const QPixmap icon =
            ChromeSymbol::pixmap(index.data(IconRole).toString(), ink, 14, p->device()->devicePixelRatioF());
        if (!icon.isNull())
            p->drawPixmap(QPointF(inner.left(), inner.center().y() - 7), icon);
        // The outline may have left NoPen, which would make the text invisible.
        p->setPen(ink);
        p->setFont(ChromeStyle::chromeBig());
        // Text starts 24 to the right of the inner edge whether or not there is an icon, so titles
        // line up.
        QRectF text = inner.adjusted(18 + 6, 0, 0, 0);
        if (selected) {
            p->setFont(ChromeStyle::chrome());
            p->drawText(text, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("⏎"));
            text.adjust(0, 0, -20, 0);
            p->setFont(ChromeStyle::chromeBig());
        }
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        p->restore();
    }

    void setTheme(const CyberTheme& theme) { m_theme = theme; }

private:
    // A copy, so a theme change reaches the rows only through setTheme().
    CyberTheme m_theme;
};

} // namespace

PaletteCommands::Env CommandPalette::env(ThemeStore& themes, DrawerWindowState& drawerState, SessionLog& log,
                                         TabCenter& tabs)
{
    // Captured as a pointer by value: the callbacks outlive this call, and they need the registry
    // alive when they run.
    TabCenter* t = &tabs;
    return {drawerState,
            themes,
            log,
            t->shellSetup(),
            [t] { SessionActions::previousPrompt(*t); },
            [t] { SessionActions::nextPrompt(*t); },
            [t] { SessionActions::copyLastOutput(*t); },
            [t] { SessionActions::typeHelp(*t); },
            [t] { SessionActions::clearTerminal(*t); },
            [t] { TerminalFocus::refocus(*t); }};
}

CommandPalette::CommandPalette(ThemeStore& themes, DrawerWindowState& drawerState, TabCenter& tabs, SessionLog& log,
                               std::function<void()> close, WindowKeyboard& keyboard, QWidget* parent)
    : QWidget(parent), m_themes(themes), m_drawerState(drawerState), m_log(log), m_tabs(tabs),
      m_close(std::move(close)), m_keyboard(&keyboard), m_theme(themes.theme())
{
    setFixedSize(paletteWidth, paletteHeight);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* queryRow = new QWidget(this);
    queryRow->setObjectName(QStringLiteral("paletteQueryRow"));
    auto* row = new QHBoxLayout(queryRow);
    row->setContentsMargins(10, 10, 10, 10);
    auto* symbol = new QLabel(queryRow);
    symbol->setObjectName(QStringLiteral("paletteSymbol"));
    symbol->setTextFormat(Qt::PlainText);
    row->addWidget(symbol);
    m_field = new QLineEdit(queryRow);
    m_field->setPlaceholderText(placeholder);
    m_field->setFrame(false);
    QFont font = ChromeStyle::mono(15);
    m_field->setFont(font);
    row->addWidget(m_field, 1);
    column->addWidget(queryRow);

    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(1);
    // Without focus of its own the list cannot take the keyboard from the field on a click, so the
    // arrows still reach the event filter.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new RowDelegate(m_theme, m_list));
    column->addWidget(m_list, 1);
    // Takes the list's place when nothing matches; rebuild() shows one of the two at a time.
    m_none = new QLabel(this);
    m_none->setObjectName(QStringLiteral("paletteNoMatch"));
    m_none->setFont(ChromeStyle::chromeBig());
    m_none->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_none->setWordWrap(true);
    m_none->hide();
    column->addWidget(m_none, 1);

    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_sel = 0;
        rebuild();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &CommandPalette::run);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The clicked row becomes the selection first, since run() looks only at m_sel.
        m_sel = m_list->row(item);
        run();
    });
    ChromeTheme::follow(m_themes, this, [this] { applyTheme(); });
    applyTheme();
    rebuild();
}

void CommandPalette::fitTo(const QSize& available)
{
    // Width and height are limited separately, so a low but wide window shortens the palette
    // without narrowing it.
    setFixedSize(QSize(paletteWidth, paletteHeight).boundedTo(available));
}

QString CommandPalette::query() const
{
    return m_field->text();
}

void CommandPalette::setQuery(const QString& query)
{
    // QLineEdit emits no textChanged when the text stays the same, so the reset and rebuild are
    // done by hand here. With a new text, setText() causes them through the signal.
    if (query == m_field->text()) {
        m_sel = 0;
        rebuild();
    }
    m_field->setText(query);
}

QList<PaletteCommands::Cmd> CommandPalette::results() const
{
    return PaletteCommands::results(PaletteCommands::all(env(m_themes, m_drawerState, m_log, m_tabs)), query());
}

// The commands are fetched again, not read from the rows. Right after a query without a match is
// typed, the list is empty and m_sel is 0, a pair PaletteCommands::run() has to accept.
void CommandPalette::run()
{
    // Close may delete the palette: keep what run() needs off `this`.
    PaletteCommands::run(results(), m_sel, m_close);
}

void CommandPalette::rebuild()
{
    const QList<PaletteCommands::Cmd> found = results();
    m_list->clear();
    for (const PaletteCommands::Cmd& cmd : found) {
        auto* item = new QListWidgetItem(cmd.id, m_list);
        item->setData(IconRole, cmd.icon);
        item->setData(ActiveRole, cmd.active);
    }
    // An empty list alone would look broken: say that nothing matched.
    const bool none = found.isEmpty();
    m_none->setText(none ? QStringLiteral("No command matches “%1”").arg(query().trimmed()) : QString());
    m_none->setVisible(none);
    m_list->setVisible(!none);
    // clear() dropped the list's selection, so it is set again from m_sel, which stays as the
    // caller left it.
    select(m_sel);
}

QString CommandPalette::noMatchText() const
{
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
    // the palette is not on screen.
    return m_none->isHidden() ? QString() : m_none->text();
}

void CommandPalette::select(int index)
{
    // Stored even when out of range; then no row is highlighted. With two rows, 0 and 1 select,
    // while -1 or 2 clear.
    m_sel = index;
    if (m_sel >= 0 && m_sel < m_list->count()) {
        m_list->setCurrentRow(m_sel);
        m_list->scrollToItem(m_list->item(m_sel));
    } else {
        m_list->clearSelection();
        m_list->setCurrentRow(-1);
    }
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        // Returning true keeps the key from the field. Return is left to QLineEdit, whose
        // returnPressed calls run().
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Down:
            select(PaletteCommands::down(m_sel, m_list->count()));
            return true;
        case Qt::Key_Up:
            select(PaletteCommands::up(m_sel));
            return true;
        case Qt::Key_Escape:
            // Closing may delete the palette, so no member is touched afterwards.
            if (m_close)
                m_close();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPalette::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half of the 1.5 pen width, so the whole outline stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(m_theme.primaryColor(), 1.5));
    p.setBrush(m_theme.panelColor());
    p.drawRoundedRect(box, 6, 6);
    if (QWidget* query = findChild<QWidget*>(QStringLiteral("paletteQueryRow"))) {
        p.setPen(QPen(m_theme.primaryColor(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(query->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

void CommandPalette::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // exchange() returns the old value, so the field is given the keyboard on the first show only;
    // showing the palette again leaves the focus alone.
    if (!std::exchange(m_opened, true) && m_keyboard)
        m_keyboard->give(*m_field);
}

void CommandPalette::applyTheme()
{
    m_theme = m_themes.theme();
    // RowDelegate has no Q_OBJECT, so qobject_cast cannot be used for it.
    if (auto* delegate = dynamic_cast<RowDelegate*>(m_list->itemDelegate()))
        delegate->setTheme(m_theme);
    QPalette palette = this->palette();
    // Lets the panel drawn in paintEvent() show through the field and the list.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, m_theme.panelColor());
    palette.setColor(QPalette::Text, m_theme.fgColor());
    palette.setColor(QPalette::PlaceholderText, CyberTheme::color(m_theme.fg, 0.5));
    setPalette(palette);
    m_field->setPalette(palette);
    m_list->setPalette(palette);
    m_list->viewport()->setAutoFillBackground(false);
    ChromeStyle::setTextColor(m_none, CyberTheme::color(m_theme.fg, 0.6));
    ChromeStyle::styleScrollBar(m_list->verticalScrollBar(), CyberTheme::color(m_theme.primary, 0.5));
    if (auto* symbol = findChild<QLabel*>(QStringLiteral("paletteSymbol")))
        symbol->setPixmap(
            ChromeSymbol::pixmap(QStringLiteral("command"), m_theme.primaryColor(), 16, devicePixelRatioF()));
    update();
}
