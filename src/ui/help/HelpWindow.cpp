/*
 * Builds a sidebar of help sections beside a scrollable page, with HelpNav holding which section
 * is chosen. A click in the sidebar writes the row's section id to HelpNav; its change signal
 * leads to followNav, which marks the matching row and asks showSection for the page. A theme
 * change goes through applyTheme instead, which recolours the window and forces the same page to
 * be rebuilt. m_shownID remembers which section the page was built for, so a repeated choice
 * leaves the page alone.
 */
#include "ui/help/HelpWindow.h"

#include "core/app/HelpBook.h"
#include "core/app/HelpNav.h"
#include "core/app/InlineMarkdown.h"
#include "core/theme/ThemeStore.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/KeptWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Text is taken as plain unless `rich` is set, so characters such as < in a title or heading
// appear as written. The colour is fixed in the label's own style sheet, so a new theme needs a
// new label.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent, bool rich = false)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(colour)));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return l;
}

// Wraps within the width it is given, which lets a long paragraph grow downwards instead of
// widening the page.
QLabel* prose(const QString& text, const CyberTheme& theme, QWidget* parent)
{
    QLabel* l = label(HelpWindow::md(text), ChromeStyle::system(13), theme.fgColor(), parent, true);
    l->setWordWrap(true);
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return l;
}

// The fixed size policy keeps the frame tight around the keys even when the action beside it wraps
// over several lines.
QLabel* keyChip(const QString& keys, const CyberTheme& theme, QWidget* parent)
{
    auto* chip = new QLabel(keys, parent);
    chip->setTextFormat(Qt::PlainText);
    chip->setFont(ChromeStyle::mono(12, QFont::DemiBold));
    chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: 4px; padding: 2px 6px; }")
            .arg(ChromeStyle::css(theme.primaryColor()), ChromeStyle::css(CyberTheme::color(theme.primary, 0.5))));
    chip->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// Joins several lambdas into one callable whose overloads std::visit chooses from by the type
// held. A block type that none of them accepts fails to compile, so a new kind of block has to be
// handled in block().
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>; // clang 14 does not deduce aggregates

} // namespace

HelpWindow* HelpWindow::openOrRaise(QPointer<HelpWindow>& kept, ThemeStore& themes, HelpNav& nav)
{
    return KeptWindow::show(kept, [&] {
        auto* window = new HelpWindow(themes, nav);
        // deleteLater runs from the event loop, after the store has gone. Until then m_themes is
        // null, which applyTheme tests for.
        connect(&themes, &QObject::destroyed, window, &QObject::deleteLater);
        return window;
    });
}

// `nav` is kept by reference and must outlive the window. The list and the scroll area have to
// exist before applyTheme and followNav run, since both use them.
HelpWindow::HelpWindow(ThemeStore& themes, HelpNav& nav, QWidget* parent)
    : QWidget(parent, Qt::Window), m_themes(&themes), m_nav(nav)
{
    setObjectName(sceneID);
    setWindowTitle(title);
    setMinimumSize(760, 520);
    resize(980, 680);
    // Closes as the settings window does, and with the chord that closes a tab.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    layout->addWidget(m_split);

    m_sidebar = new QListWidget(m_split);
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setMinimumWidth(190);
    m_sidebar->setFont(ChromeStyle::mono(12));
    for (const HelpSection& section : HelpBook::sections()) {
        auto* row = new QListWidgetItem(section.title, m_sidebar);
        // The id, not the title, links a row to its section: the selection handler reads it and
        // followNav searches for it.
        row->setData(Qt::UserRole, section.id);
        row->setToolTip(section.title);
    }
    m_detail = new QScrollArea(m_split);
    m_detail->setWidgetResizable(true);
    m_detail->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the text width the same for short and long sections, so
    // lines do not rewrap between them.
    m_detail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_detail);
    // Extra width goes to the detail when the window grows; the sidebar keeps its own.
    m_split->setStretchFactor(1, 1);
    // The two widths add up to the 980 of the initial size: 210 for the sidebar and 770 for the
    // detail.
    m_split->setSizes({210, 980 - 210});

    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_sidebar->selectedItems();
        // An emptied selection is not passed on, so the nav keeps its last section.
        if (!chosen.isEmpty())
            m_nav.setSelected(chosen.first()->data(Qt::UserRole).toString());
    });
    connect(&m_nav, &HelpNav::selectedChanged, this, &HelpWindow::followNav);
    connect(&themes, &ThemeStore::themeIDChanged, this, &HelpWindow::applyTheme);
    connect(&themes, &ThemeStore::revisionChanged, this, &HelpWindow::applyTheme);
    // applyTheme comes first because it loads m_theme and builds the first page. followNav then
    // marks the row, and its showSection(false) finds that section already shown and returns.
    applyTheme();
    followNav();
}

QString HelpWindow::md(const QString& text)
{
    return InlineMarkdown::toRichText(text);
}

// Each lambda spells out QWidget* as its return type, because std::visit needs one common type and
// some branches hold a QLabel*. The widget made belongs to `parent`.
QWidget* HelpWindow::block(const HelpSection::Block& block, const CyberTheme& theme, QWidget* parent)
{
    return std::visit(
        Overloaded{
            [&](const HelpSection::Heading& b) -> QWidget* {
                QLabel* l = label(b.text, ChromeStyle::mono(14, QFont::DemiBold), theme.secondaryColor(), parent);
                l->setWordWrap(true);
                l->setContentsMargins(0, 6, 0, 0);
                return l;
            },
            [&](const HelpSection::Text& b) -> QWidget* { return prose(b.text, theme, parent); },
            [&](const HelpSection::Bullets& b) -> QWidget* {
                auto* box = new QWidget(parent);
                auto* grid = new QGridLayout(box);
                grid->setContentsMargins(0, 0, 0, 0);
                grid->setHorizontalSpacing(8);
                grid->setVerticalSpacing(6);
                for (int i = 0; i < b.items.size(); ++i) {
                    QLabel* marker = label(QStringLiteral("▸"), ChromeStyle::system(13), theme.primaryColor(), box);
                    // Top alignment keeps the marker beside the first line of an item that wraps.
                    grid->addWidget(marker, i, 0, Qt::AlignTop);
                    grid->addWidget(prose(b.items.at(i), theme, box), i, 1);
                }
                grid->setColumnStretch(1, 1);
                return box;
            },
            [&](const HelpSection::Shortcuts& b) -> QWidget* {
                auto* box = new QWidget(parent);
                auto* grid = new QGridLayout(box);
                grid->setContentsMargins(0, 0, 0, 0);
                grid->setHorizontalSpacing(18);
                grid->setVerticalSpacing(6);
                for (int i = 0; i < int(b.rows.size()); ++i) {
                    // The first column is as wide as the widest chip, so all actions start at the
                    // same x while each chip keeps its own width.
                    grid->addWidget(keyChip(b.rows[size_t(i)].keys, theme, box), i, 0, Qt::AlignLeft | Qt::AlignTop);
                    grid->addWidget(prose(b.rows[size_t(i)].action, theme, box), i, 1, Qt::AlignTop);
                }
                grid->setColumnStretch(1, 1);
                return box;
            },
        },
        block);
}

// With the store gone, m_theme keeps the last theme read and the window is drawn from that.
void HelpWindow::applyTheme()
{
    if (m_themes)
        m_theme = m_themes->theme();
    // Always the dark look, whatever the desktop's: the theme's own colours on its own background.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_theme.bgColor());
    palette.setColor(QPalette::Base, m_theme.panelColor());
    palette.setColor(QPalette::WindowText, m_theme.fgColor());
    palette.setColor(QPalette::Text, m_theme.fgColor());
    palette.setColor(QPalette::Highlight, CyberTheme::color(m_theme.primary, 0.35));
    palette.setColor(QPalette::HighlightedText, m_theme.fgColor());
    setPalette(palette);
    setAutoFillBackground(true);
    m_sidebar->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; color: %2; border: none; padding: 6px; outline: 0; }"
                       "QListWidget::item { padding: 5px 6px; }"
                       "QListWidget::item:selected { background: %3; color: %4; }")
            .arg(ChromeStyle::css(m_theme.panelColor()), ChromeStyle::css(m_theme.fgColor()),
                 ChromeStyle::css(CyberTheme::color(m_theme.primary, 0.25)), ChromeStyle::css(m_theme.primaryColor())));
    m_detail->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(ChromeStyle::css(m_theme.bgColor())));
    // Forced although the section is the same: the labels carry the old colours in their own style
    // sheets, so only a new page shows the new theme. This also scrolls back to the top.
    showSection(true);
}

void HelpWindow::followNav()
{
    const std::optional<QString> id = m_nav.selected();
    // Without the blocker, setCurrentRow would emit itemSelectionChanged and write the id back to
    // the nav while its own change is still being handled.
    const QSignalBlocker quiet(m_sidebar);
    m_sidebar->clearSelection();
    m_sidebar->setCurrentItem(nullptr);
    // With no id, or one that no row carries, the sidebar stays without a selection.
    for (int i = 0; id && i < m_sidebar->count(); ++i) {
        if (m_sidebar->item(i)->data(Qt::UserRole).toString() == *id) {
            m_sidebar->setCurrentRow(i);
            break;
        }
    }
    showSection(false);
}

// Takes the nav's section, or the book's first when that gives none, or an empty page with an
// empty id when the book has no sections.
void HelpWindow::showSection(bool force)
{
    const std::vector<HelpSection>& book = HelpBook::sections();
    std::optional<HelpSection> section;
    if (const std::optional<QString> id = m_nav.selected())
        section = HelpBook::section(*id);
    if (!section && !book.empty())
        section = book.front();
    const QString id = section ? section->id : QString();
    // Choosing the shown section again keeps its scroll position. The widget test matters for an
    // empty book, whose empty id equals the initial m_shownID before there is a page.
    if (!force && id == m_shownID && m_detail->widget())
        return;
    m_shownID = id;

    // A fresh page per section, so another section starts at its top.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    // Having no selector, this rule reaches the page's children too, so the scroll area's
    // background shows behind all of them.
    page->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QWidget(page);
    // Limits the line length in a wide window: 760 less the two margins of 22 leaves 716 pixels
    // for text.
    stack->setMaximumWidth(760);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);
    if (section) {
        QLabel* heading = label(section->title, ChromeStyle::mono(20, QFont::Bold), m_theme.primaryColor(), stack);
        heading->setObjectName(QStringLiteral("helpTitle"));
        column->addWidget(heading);
        for (const HelpSection::Block& each : section->blocks)
            column->addWidget(block(each, m_theme, stack));
    }
    // Takes up the spare height, so a short section sits at the top instead of being spread out.
    column->addStretch(1);
    row->addWidget(stack, 1);
    row->addStretch(0);
    // The scroll area takes ownership of the page and deletes the previous one, so pointers to
    // widgets of an earlier page must not be kept.
    m_detail->setWidget(page);
    m_detail->verticalScrollBar()->setValue(0);
}
