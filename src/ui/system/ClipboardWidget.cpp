/*
 * Shows a clipboard history as a column of clickable one-line rows under a caption, with a message
 * when there is nothing to list. Both public constructors end in the private one, which builds the
 * layout and attaches a watcher; later, contextChanged() may swap the watcher through attach(),
 * unless one was given at construction. rebuild() is the one place where rows are made. It runs
 * when the watcher reports a change, on a theme change and after a click, so the rows always come
 * from the watcher's current items and nothing edits them in place.
 */
#include "ui/system/ClipboardWidget.h"

#include "core/system/Clipboard.h"
#include "core/system/ClipboardWatcher.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/RowList.h"
#include "ui/widgetkit/WidgetMessage.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One entry: its display text on one line at the leading edge, the whole row clickable.
class EntryButton : public Keyless<QAbstractButton> {
public:
    EntryButton(const QString& entry, const QString& shown, QWidget* parent) : Keyless(parent), m_entry(entry)
    {
        setText(shown);
        setFont(WidgetFonts::mono());
        setToolTip(QStringLiteral("Click to copy again"));
        setCursor(Qt::PointingHandCursor);
        // The width is ignored so that a long entry cannot widen the panel: the row takes what it
        // gets and paintEvent() shortens the text. Only the height of sizeHint() matters.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    const QString& entry() const { return m_entry; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }
    QSize sizeHint() const override { return QSize(100, fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }

private:
    QString m_entry;
    QColor m_color;
};

} // namespace

ClipboardWidget::ClipboardWidget(const CyberTheme& theme, QWidget* parent) : ClipboardWidget(theme, nullptr, parent) {}

ClipboardWidget::ClipboardWidget(const CyberTheme& theme, ClipboardWatcher& watcher, QWidget* parent)
    : ClipboardWidget(theme, &watcher, parent)
{
    // Set after the delegated constructor has attached the watcher; from here on contextChanged()
    // leaves it alone.
    m_given = true;
}

ClipboardWidget::ClipboardWidget(const CyberTheme& theme, ClipboardWatcher* watcher, QWidget* parent)
    : CyberWidget(theme, parent), m_caption(new ElidedLine(Qt::ElideRight, WidgetFonts::small(), this)),
      m_empty(new WidgetMessage(theme, emptyText, std::nullopt, this)), m_list(new RowList(3, this))
{
    // A narrow slot ends the caption in an ellipsis (the whole text is its tooltip), never mid-word bare.
    m_caption->setText(caption);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(m_caption);
    column->addWidget(m_empty);
    column->addWidget(m_list, 1);

    attach(watcher);
    // Without a watcher attach() returns early, since m_watcher is already null, so the first
    // rebuild has to happen here.
    if (!watcher)
        rebuild();
}

void ClipboardWidget::contextChanged()
{
    if (!m_given) {
        Clipboard* clipboard = context().services.clipboard;
        attach(clipboard ? &clipboard->history() : nullptr);
    }
}

void ClipboardWidget::attach(ClipboardWatcher* watcher)
{
    // Attaching the same watcher twice would connect it twice and rebuild the list twice for each
    // change.
    if (m_watcher == watcher)
        return;
    if (m_watcher)
        disconnect(m_watcher, nullptr, this, nullptr);
    m_watcher = watcher;
    // The history may be longer than the widget (kept while no clipboard widget showed).
    if (m_watcher)
        connect(m_watcher, &ClipboardWatcher::itemsChanged, this, &ClipboardWidget::rebuild);
    rebuild();
}

QStringList ClipboardWidget::rowTexts() const
{
    QStringList out;
    for (QAbstractButton* row : m_rows)
        out << row->text();
    return out;
}

QString ClipboardWidget::shownCaption() const
{
    return m_caption->shownText();
}

bool ClipboardWidget::showsEmptyMessage() const
{
    return !m_empty->isHidden();
}

QColor ClipboardWidget::rowColor(int index) const
{
    // The index must be that of an existing row: value() gives null outside the list. The cast
    // holds because rebuild() puts only EntryButtons into m_rows.
    return static_cast<EntryButton*>(m_rows.value(index))->color();
}

void ClipboardWidget::themeChanged()
{
    m_empty->setTheme(theme());
    rebuild();
}

void ClipboardWidget::rebuild()
{
    const CyberTheme& t = theme();
    m_caption->setColor(CyberTheme::color(t.fg, 0.5));
    const QStringList items = m_watcher ? m_watcher->items() : QStringList();
    m_empty->setVisible(items.isEmpty());
    // A click rebuilds the list from inside the clicked row's own signal.
    m_list->clear();
    m_rows.clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& entry = items[i];
        // The row draws the watcher's display text but keeps the entry itself, so a masked row
        // still copies the real text.
        auto* row = new EntryButton(entry, m_watcher->shown(i), m_list->content());
        // The mark follows the entry's text, not its position, so it survives a rebuild that moves
        // the entry.
        row->setColor(entry == m_copied ? t.okColor() : t.primaryColor());
        // The entry is captured by value because the local list is gone by the time of a click. If
        // copy() makes the watcher report a change, that rebuild still sees the old m_copied,
        // hence the second one after it is set.
        connect(row, &QAbstractButton::clicked, this, [this, entry] {
            if (m_watcher)
                m_watcher->copy(entry);
            m_copied = entry;
            rebuild();
        });
        m_list->append(row);
        m_rows << row;
    }
}

WidgetKindRow ClipboardWidget::kindRow()
{
    return widgetKindRow<ClipboardWidget>({.id = "clipboard",
                                           .title = "CLIPBOARD",
                                           .category = WidgetCategory::useful,
                                           .symbol = "doc.on.clipboard",
                                           .blurb = "Recent copies (memory only)"});
}
