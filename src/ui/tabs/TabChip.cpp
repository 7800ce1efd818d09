/*
 * Draws one tab and turns clicks, the rename field and the context menu into calls on the
 * TabCenter, which holds the real state. The chip keeps a copy of its strip item, and setItem()
 * brings in a new one. Whether a rename is on is not stored here: syncEditing() compares the
 * registry's renamingID with this tab's id and creates or removes the field to match, so it has to
 * run after each change of either. Title, field and close cross share one width sum, repeated in
 * sizing, painting and layout.
 */
#include "ui/tabs/TabChip.h"

#include "core/base/Graphemes.h"
#include "core/theme/CyberTheme.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <utility>

namespace {

// The chip's close cross on a faint disc that shows while the pointer is over the chip.
class CloseButton : public Keyless<QAbstractButton> {
public:
    explicit CloseButton(TabChip* chip) : Keyless(chip), m_chip(chip)
    {
        setFixedSize(TabChip::closeSide, TabChip::closeSide);
        setCursor(Qt::ArrowCursor);
        setToolTip(QStringLiteral("Close Tab"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor disc = m_chip->labelColor();
        // Without the pointer the disc is fully transparent, while the cross is drawn either way.
        disc.setAlphaF(m_chip->hovered() ? 0.18f : 0.0f);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(rect()));
        SymbolIcon::paint(p, QRectF(3, 3, 8, 8), QStringLiteral("xmark"), m_chip->labelColor());
    }

private:
    TabChip* m_chip;
};

} // namespace

TabChip::TabChip(TabCenter& tabs, const TabCenter::StripItem& item, const TabStripPalette& palette,
                 std::weak_ptr<TermSession> host, QWidget* parent)
    : QWidget(parent), m_tabs(tabs), m_item(item), m_palette(palette), m_host(std::move(host))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    m_close = new CloseButton(this);
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_tabs.closeTab(m_item.id); });
    refreshTexts();
    // A chip can be built for a tab whose rename has already begun, so the field may have to open
    // at once.
    syncEditing();
}

void TabChip::setItem(const TabCenter::StripItem& item, const TabStripPalette& palette)
{
    // The active state counts as well as the title, because the active title is drawn in a heavier
    // font and may need more room.
    const bool sizeChanged = item.title != m_item.title || item.active != m_item.active;
    m_item = item;
    m_palette = palette;
    refreshTexts();
    if (m_field) {
        QPalette colours = m_field->palette();
        colours.setColor(QPalette::Text, labelColor());
        m_field->setPalette(colours);
    }
    if (sizeChanged)
        updateGeometry();
    syncEditing();
    update();
    m_close->update();
}

bool TabChip::editing() const
{
    return m_tabs.renamingID() == m_item.id;
}

QColor TabChip::labelColor() const
{
    return CyberTheme::color(m_item.active ? m_palette.activeLabel : m_palette.inactiveLabel);
}

QColor TabChip::borderColor() const
{
    return CyberTheme::color(m_item.active ? m_palette.activeBorder : m_palette.inactiveBorder);
}

QFont TabChip::titleFont() const
{
    return ChromeStyle::mono(11, m_item.active ? QFont::DemiBold : QFont::Normal);
}

void TabChip::refreshTexts()
{
    setToolTip(plainToolTip(m_item.renamed ? m_item.title + QStringLiteral(" — ") + m_item.tooltip : m_item.tooltip));
    setAccessibleName(m_item.active ? m_item.title + QStringLiteral(", current tab") : m_item.title);
    m_close->setAccessibleName(QStringLiteral("Close tab ") + m_item.title);
}

QSize TabChip::sizeHint() const
{
    const int content = m_field ? std::max(fieldMinWidth, m_field->sizeHint().width())
                                : QFontMetrics(titleFont()).horizontalAdvance(m_item.title) + 1;
    // A title 100 wide gives 10 + 101 + 6 + 14 + 6 = 137. Short titles are held at 96 and long
    // ones at 220, where shownTitle() has 184 left and shortens them.
    const int width = padLeft + content + spacing + closeSide + padRight;
    return {std::clamp(width, minWidth, maxWidth), chipHeight};
}

QString TabChip::shownTitle() const
{
    const int room = width() - padLeft - spacing - closeSide - padRight;
    return QFontMetrics(titleFont()).elidedText(m_item.title, Qt::ElideMiddle, std::max(0, room));
}

void TabChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = borderWidth();
    // The border is 1.5 wide on the active chip and 1 on others; half of it inwards keeps the
    // stroke inside the widget.
    const QRectF shape = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    p.setPen(QPen(borderColor(), line));
    p.setBrush(CyberTheme::color(m_item.active ? m_palette.activeFill : m_palette.inactiveFill));
    p.drawRoundedRect(shape, 5, 5);
    if (m_field)
        return;
    p.setPen(labelColor());
    p.setFont(titleFont());
    const QRect text(padLeft, 0, width() - padLeft - spacing - closeSide - padRight, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shownTitle());
}

void TabChip::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void TabChip::layoutChildren()
{
    m_close->move(width() - padRight - closeSide, (height() - closeSide) / 2);
    if (m_field) {
        const int room = width() - padLeft - spacing - closeSide - padRight;
        m_field->setGeometry(padLeft, (height() - 18) / 2, room, 18);
    }
}

void TabChip::syncEditing()
{
    // Nothing to do when field and registry agree, so this can be called on every item update
    // without disturbing what is being typed.
    if (editing() == bool(m_field))
        return;
    if (!m_field) {
        m_field = new QLineEdit(this);
        m_field->setFrame(false);
        m_field->setPlaceholderText(QStringLiteral("Tab name"));
        m_field->setAccessibleName(QStringLiteral("Tab name"));
        m_field->setFont(ChromeStyle::mono(11, QFont::DemiBold));
        QPalette colours = m_field->palette();
        colours.setColor(QPalette::Text, labelColor());
        colours.setColor(QPalette::Base, Qt::transparent);
        m_field->setPalette(colours);
        m_field->setText(m_item.title);
        // Connected after the title is filled in, so a title beyond the limit is not cut until it
        // is edited. The setText() inside emits textChanged again, but that text is within the
        // limit and the second pass ends there.
        connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (Graphemes::count(text) > draftLimit)
                m_field->setText(Graphemes::prefix(text, draftLimit));
        });
        connect(m_field, &QLineEdit::returnPressed, this, [this] {
            m_tabs.rename(m_item.id, m_field->text());
            TerminalFocus::refocus(m_tabs);
        });
        m_field->installEventFilter(this);
        WindowKeyboard::keepInWindow(*m_field);
        m_field->show();
        // The old name selected: typing replaces it.
        m_field->selectAll();
        // No session comes back if none was given or it is gone. The field then takes the focus on
        // the next turn of the event loop, and not at all if it has been deleted by then.
        const std::shared_ptr<TermSession> host = m_host.lock();
        // Every window of the group shows the field; only the one on show takes the keyboard, or each would
        // claim the group's place for a field the others do not have.
        if (WindowKeyboard* keyboard = host ? m_tabs.keyboard(*host) : nullptr) {
            if (m_tabs.selectedIn(m_tabs.groupID(*host)) == host->id())
                keyboard->give(*m_field);
        } else
            // A strip whose window has no keeper (a window of tabs built alone): the field takes it itself.
            QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
    } else {
        // This can run from inside the field's own key event, as when Escape ends the rename and
        // the strip rebuilds, so deletion waits. The pointer is cleared right away so that the
        // chip already counts as having no field.
        m_field->deleteLater();
        m_field = nullptr;
    }
    updateGeometry();
    // Called directly because a resize event comes only if the chip's size really changes.
    layoutChildren();
    update();
}

bool TabChip::eventFilter(QObject* watched, QEvent* event)
{
    // Escape ends the rename without calling rename(), so the title stays as it was, and the key
    // goes no further.
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_tabs.setRenamingID(std::nullopt);
        TerminalFocus::refocus(m_tabs);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TabChip::mousePressEvent(QMouseEvent* event)
{
    // The event stays accepted even when nothing is done, so a press on a chip does not reach the
    // strip, where it would start moving the window.
    if (event->button() != Qt::LeftButton || editing())
        return;
    if (const std::shared_ptr<TermSession> session = m_tabs.session(m_item.id))
        m_tabs.show(*session);
}

void TabChip::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the double-click has already shown the tab. The session lookup keeps a
    // rename from starting for a tab that no longer exists.
    if (event->button() == Qt::LeftButton && m_tabs.session(m_item.id))
        m_tabs.setRenamingID(m_item.id);
}

QMenu* TabChip::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The actions hold the id and the registry instead of reading the chip's item, so they act on
    // the tab the menu was made for. The chip is their context object, so they are disconnected if
    // it is deleted.
    const QUuid id = m_item.id;
    TabCenter* tabs = &m_tabs;
    menu->addAction(QStringLiteral("Rename Tab…"), this, [tabs, id] {
        tabs->select(id);
        tabs->beginRename(id);
    });
    QAction* reset =
        menu->addAction(QStringLiteral("Reset Tab Name"), this, [tabs, id] { tabs->rename(id, std::nullopt); });
    reset->setEnabled(m_item.renamed);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Close Tab"), this, [tabs, id] { tabs->closeTab(id); });
    return menu;
}

void TabChip::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu has no parent here, so this pointer alone deletes it once exec() returns.
    const std::unique_ptr<QMenu> menu(makeContextMenu());
    menu->exec(event->globalPos());
}

void TabChip::enterEvent(QEnterEvent*)
{
    m_hover = true;
    // Hovering changes only the disc behind the cross, so the chip itself is not repainted.
    m_close->update();
}

void TabChip::leaveEvent(QEvent*)
{
    m_hover = false;
    m_close->update();
}
