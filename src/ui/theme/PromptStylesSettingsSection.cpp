/*
 * Fills a settings column with prompt-style rows from PromptStylePicker::grouped(). m_rows keeps
 * the row of each tag once it is made, while the m_list layout holds only the current order, so
 * rebuild() can empty and refill the layout without destroying a widget. Changes of the favourites
 * or of a relevant setting reach it through rebuildLater(); colours take their own path through
 * setTheme() and applyColors().
 */
#include "ui/theme/PromptStylesSettingsSection.h"

#include "core/theme/FavoriteMark.h"
#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/theme/CurrentChoice.h"
#include "ui/theme/FavoriteContextMenu.h"
#include "ui/theme/FavoritesGroupHeader.h"
#include "ui/theme/PromptStylePicker.h"
#include "ui/theme/PromptStyleRow.h"

#include <QLabel>
#include <QVBoxLayout>

QString PromptStylesSettingsSection::hint()
{
    return QStringLiteral("Hover a row and click ") + FavoriteMark::glyph.toString() +
           QStringLiteral(", or right-click, to add a favorite.");
}

PromptStylesSettingsSection::PromptStylesSettingsSection(const CyberTheme& theme, Favorites& favs,
                                                         const ThemeCatalog& catalog, ShellSetup& shell,
                                                         QWidget* parent)
    : QWidget(parent), m_theme(theme), m_shell(shell), m_favs(favs), m_catalog(catalog)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel(title, this);
    m_header->setFont(ChromeStyle::mono(11, QFont::DemiBold));
    column->addWidget(m_header);

    // A layout of its own, so rebuild() can empty it without touching the header above or the hint
    // below.
    m_list = new QVBoxLayout();
    m_list->setSpacing(2);
    column->addLayout(m_list);
    // Both captions are made once and join the layout only while there are favourites.
    m_favoritesCaption = new FavoritesGroupHeader(favoritesCaption, this);
    m_allCaption = new FavoritesGroupHeader(allCaption, this);

    m_hint = new QLabel(hint(), this);
    m_hint->setFont(ChromeStyle::mono(10));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    connect(&m_favs, &Favorites::revisionChanged, this, &PromptStylesSettingsSection::rebuildLater);
    connect(&m_favs.defaults(), &Defaults::changed, this, [this](const QString& key) {
        if (CurrentChoice::concerns(key))
            rebuildLater();
    });
    // No row exists yet, so this colours just the header and the hint; rebuild() gives each row
    // its colours as it makes it.
    applyColors();
    rebuild();
}

void PromptStylesSettingsSection::setTheme(const CyberTheme& theme)
{
    // Kept as a copy because rows made by a later rebuild() need the colours too.
    m_theme = theme;
    applyColors();
}

QList<QWidget*> PromptStylesSettingsSection::items() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget* widget = m_list->itemAt(i)->widget())
            out << widget;
    return out;
}

void PromptStylesSettingsSection::applyColors()
{
    ChromeStyle::setTextColor(m_header, CyberTheme::color(m_theme.primary));
    ChromeStyle::setTextColor(m_hint, CyberTheme::color(m_theme.muted));
    // as_const keeps the loop from detaching the hash.
    for (PromptStyleRow* row : std::as_const(m_rows)) {
        row->setAccent(CyberTheme::color(m_theme.primary));
        row->contextMenu()->setChrome(m_theme);
    }
}

void PromptStylesSettingsSection::rebuildLater()
{
    if (m_pending)
        return;
    m_pending = true;
    // Queued, because a click on a row can bring the change: the rows are laid out again only
    // after that click has been handled.
    QMetaObject::invokeMethod(this, &PromptStylesSettingsSection::rebuild, Qt::QueuedConnection);
}

void PromptStylesSettingsSection::rebuild()
{
    m_pending = false;
    // takeAt() hands over the layout item, which must be deleted here. Deleting it leaves its
    // widget alive as a child of the section.
    while (m_list->count() > 0)
        delete m_list->takeAt(0);

    const auto split = PromptStylePicker::grouped(m_favs, m_catalog);
    const auto place = [this](const PromptStylePicker::Entry& entry) {
        // A reference into the hash: a new tag gets a null entry, and the assignment below stores
        // the row there for later rebuilds and row().
        PromptStyleRow*& row = m_rows[entry.tag];
        if (!row) {
            row = new PromptStyleRow(entry.tag, entry.title, CyberTheme::color(m_theme.primary), m_favs, m_catalog,
                                     m_shell, this);
            row->contextMenu()->setChrome(m_theme);
        }
        // Matters for a kept row, whose "keep" or "auto" title may have changed; for a new one it
        // does nothing.
        row->setTitle(entry.title);
        m_list->addWidget(row);
    };
    const bool grouped = !split.favorites.isEmpty();
    // Without favourites the captions are in no layout, so they must be hidden or they would stay
    // at their old place.
    m_favoritesCaption->setVisible(grouped);
    m_allCaption->setVisible(grouped);
    // With 2 of the 22 choices marked the list holds 24 widgets: caption, 2 rows, caption, 20
    // rows. With none marked it is the 22 rows alone.
    if (grouped) {
        m_list->addWidget(m_favoritesCaption);
        for (const auto& entry : split.favorites)
            place(entry);
        m_list->addWidget(m_allCaption);
    }
    for (const auto& entry : split.rest)
        place(entry);
}
