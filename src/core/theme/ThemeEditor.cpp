/*
 * Moves one draft theme between the form that edits it, the theme library and the store's current
 * theme. Form setters go through edit(), which changes a copy and announces it when it differs;
 * loads, saves and renames replace the draft through setDraft(). A successful save ends in
 * adoptSaved(), which shows the stored theme and makes it current. start() must run before the
 * editor follows the store.
 */
#include "core/theme/ThemeEditor.h"

#include "core/base/Graphemes.h"
#include "core/shell/PromptCharPolicy.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeDialogs.h"
#include "core/theme/ThemeName.h"
#include "core/theme/ThemeStore.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// The file name when the theme came from a file, else its id.
QString fileNameOrID(const CyberTheme& theme)
{
    return theme.sourcePath ? QFileInfo(*theme.sourcePath).fileName() : theme.id;
}

std::uint32_t channel(float component)
{
    // An extended-range colour can lie outside 0…1; NaN counts as 0.
    const double clamped = std::isfinite(component) ? std::clamp(double(component), 0.0, 1.0) : 0.0;
    // 0.5 gives 127.5 and so 128; 1.2 is clamped to 1 and gives 255. Infinities are not finite
    // either, so they become 0 instead of being clamped.
    return std::uint32_t(std::round(clamped * 255.0));
}

} // namespace

ThemeEditor::ThemeEditor(ThemeStore& themes, const ThemeActions::Env& env, QObject* parent)
    : QObject(parent), m_themes(themes), m_env(env), m_draft(env.library.catalog().builtIns().constFirst())
{
}

std::uint32_t ThemeEditor::hexValue(const QColor& colour)
{
    if (!colour.isValid())
        return 0;
    const QColor rgb = colour.spec() == QColor::ExtendedRgb ? colour : colour.toRgb();
    // Red 1, green 0.5 and blue 0 give 0xFF8000.
    return channel(rgb.redF()) << 16 | channel(rgb.greenF()) << 8 | channel(rgb.blueF());
}

bool ThemeEditor::promptCharOK(const QString& character)
{
    if (character.isEmpty() || Graphemes::count(character) > PromptCharPolicy::maxLength)
        return false;
    return PromptCharPolicy::isSafe(character);
}

void ThemeEditor::start()
{
    // A second connection would run themeIDChanged() twice for each change.
    if (m_started)
        return;
    m_started = true;
    load(m_themes.themeID());
    connect(&m_themes, &ThemeStore::themeIDChanged, this, &ThemeEditor::themeIDChanged);
}

void ThemeEditor::themeIDChanged()
{
    // The editor's own saves set the draft's id, so only a change made elsewhere reloads; edits of the
    // theme that became current stay.
    if (m_themes.themeID() != m_draft.id)
        load(m_themes.themeID());
}

bool ThemeEditor::isModified() const
{
    return catalog().isModified(m_draft.id);
}

bool ThemeEditor::isSaved() const
{
    return catalog().find(m_draft.id).has_value();
}

bool ThemeEditor::isActive() const
{
    return m_draft.id == m_themes.themeID();
}

void ThemeEditor::setStatus(const QString& text, bool isError)
{
    m_status = text;
    m_statusIsError = isError;
    emit statusChanged();
}

void ThemeEditor::setDraft(const CyberTheme& theme)
{
    m_draft = theme;
    // Sent even when the theme equals the old draft; edit() drops such changes before they get
    // here.
    emit draftChanged();
}

void ThemeEditor::edit(const std::function<void(CyberTheme&)>& change)
{
    CyberTheme edited = m_draft;
    change(edited);
    if (edited == m_draft)
        return;
    setDraft(edited);
}

void ThemeEditor::failed(const QString& prefix, const ThemeError& error)
{
    setStatus(prefix + error.description(), true);
}

void ThemeEditor::load(const QString& id)
{
    // The id asked for is kept even when the catalog answers with another theme, so reset() asks
    // for it again.
    m_loadedID = id;
    setDraft(catalog().theme(id));
    if (m_draft.isBuiltIn) {
        setStatus(catalog().isModified(id)
                      ? QStringLiteral("Built-in theme (modified) \u2014 Restore Default brings back the original.")
                      : QStringLiteral("Built-in theme \u2014 Save keeps your edits as an override; Restore Default "
                                       "undoes them."),
                  false);
    } else {
        setStatus(QStringLiteral("Editing ") + fileNameOrID(m_draft), false);
    }
}

void ThemeEditor::save()
{
    if (isBuiltIn())
        saveOverride();
    else
        save(false);
}

void ThemeEditor::saveOverride()
{
    // Nothing edited: no override to write, so the built-in is not marked modified and needs no restore.
    if (m_draft == catalog().theme(m_draft.id)) {
        // Save makes the theme current even when there is nothing to write.
        adoptSaved(m_draft);
        setStatus(QStringLiteral("No edits to save \u2014 \u201C") + ThemeName::shown(m_draft) +
                      QStringLiteral("\u201D is unchanged"),
                  false);
        return;
    }
    if (ThemeDone saved = m_env.library.saveOverride(m_draft); !saved) {
        failed(QStringLiteral("Save failed: "), saved.error());
        return;
    }
    const CyberTheme stored = catalog().theme(m_draft.id);
    adoptSaved(stored);
    setStatus(QStringLiteral("Saved your edits to built-in \u201C") + ThemeName::shown(stored) +
                  QStringLiteral("\u201D (original kept \u2014 Restore Default to undo)"),
              false);
}

void ThemeEditor::save(bool asCopy)
{
    CyberTheme saved;
    if (asCopy) {
        // The draft goes in with its unsaved edits. The editor then moves to the copy, so reset()
        // afterwards reloads the copy.
        ThemeResult<CyberTheme> copy = m_env.library.duplicate(m_draft);
        if (!copy) {
            failed(QStringLiteral("Save failed: "), copy.error());
            return;
        }
        saved = std::move(copy).value();
    } else {
        CyberTheme theme = m_draft;
        theme.isBuiltIn = false;
        if (ThemeResult<QUrl> written = m_env.library.save(theme); !written) {
            failed(QStringLiteral("Save failed: "), written.error());
            return;
        }
        saved = catalog().find(theme.id).value_or(theme);
    }
    adoptSaved(saved);
    setStatus(asCopy ? QStringLiteral("Duplicated as \u201C") + ThemeName::shown(saved) + QStringLiteral("\u201D")
                     : QStringLiteral("Saved ") + fileNameOrID(saved),
              false);
}

void ThemeEditor::adoptSaved(const CyberTheme& saved)
{
    m_loadedID = saved.id;
    // The draft must change before the store's id does: themeIDChanged() compares the two, and
    // with the old draft still in place it would take this save for a change made elsewhere and
    // reload.
    setDraft(saved);
    m_themes.setThemeID(saved.id);
    m_themes.bumpRevision();
}

void ThemeEditor::rename()
{
    const std::optional<QString> name = m_env.dialogs.askText({renameMessage, m_draft.name, renameButton});
    if (!name)
        return;
    // Asked before the rename, which may return the theme under a new id.
    const bool wasActive = m_themes.themeID() == m_draft.id;
    ThemeResult<CyberTheme> renamed = m_env.library.rename(m_draft, *name);
    if (!renamed) {
        failed(QStringLiteral("Rename failed: "), renamed.error());
        return;
    }
    const CyberTheme result = std::move(renamed).value();
    m_loadedID = result.id;
    setDraft(result);
    // Unlike a save, a rename leaves another current theme alone. The draft already has the new id
    // here, so themeIDChanged() does not reload it.
    if (wasActive)
        m_themes.setThemeID(result.id);
    m_themes.bumpRevision();
    setStatus(QStringLiteral("Renamed to ") + ThemeName::shown(result), false);
}

void ThemeEditor::deleteTheme()
{
    if (!ThemeActions::confirmDelete(m_env, m_draft, m_themes))
        return;
    load(m_themes.themeID());
    // After load(), which puts its own text in the status line.
    setStatus(QStringLiteral("Deleted"), false);
}

void ThemeEditor::exportTheme()
{
    ThemeActions::exportTheme(m_env, m_draft);
}

void ThemeEditor::restoreDefault()
{
    // A copy, because load() still reads its argument after setDraft() has replaced m_draft.
    const QString id = m_draft.id;
    ThemeActions::confirmRestore(m_env, id);
    // Also after Cancel: the draft shows the catalog's version again.
    load(id);
}

void ThemeEditor::apply()
{
    // The ids match by the time themeIDChanged() runs, so it does not reload and the unsaved edits
    // survive.
    m_themes.setThemeID(m_draft.id);
}

void ThemeEditor::deriveFromChrome()
{
    edit([](CyberTheme& t) { t.ansiOverride.reset(); });
}

void ThemeEditor::setColor(ColorPath path, std::uint32_t value)
{
    // Drops whatever sits above the 24 colour bits: 0xFF00F0FF is stored as 0x00F0FF.
    edit([&](CyberTheme& t) { path.set(t, value & 0xFFFFFF); });
}

void ThemeEditor::setAnsi(int index, std::uint32_t value)
{
    if (index < 0 || index >= 16)
        return;
    edit([&](CyberTheme& t) {
        const CyberTheme::Palette effective = t.ansi();
        // The override holds the whole palette, so the other fifteen entries are fixed at their
        // present values too.
        std::vector<std::uint32_t> palette(effective.begin(), effective.end());
        palette[std::size_t(index)] = value & 0xFFFFFF;
        t.ansiOverride = std::move(palette);
    });
}

void ThemeEditor::setName(const QString& name)
{
    edit([&](CyberTheme& t) { t.name = name; });
}

void ThemeEditor::setAuthor(const QString& author)
{
    edit([&](CyberTheme& t) { t.author = author; });
}

void ThemeEditor::setGlow(double glow)
{
    edit([&](CyberTheme& t) { t.glow = glow; });
}

void ThemeEditor::setScanlines(double scanlines)
{
    edit([&](CyberTheme& t) { t.scanlines = scanlines; });
}

void ThemeEditor::setPromptStyle(PromptStyle style)
{
    edit([&](CyberTheme& t) { t.prompt.style = style; });
}

void ThemeEditor::setPromptChar(const QString& character)
{
    // Takes text that may not be saved; while promptCharOK() rejects it, canSave(), canDuplicate()
    // and canExport() are false.
    edit([&](CyberTheme& t) { t.prompt.character = character; });
}

void ThemeEditor::setFontFamily(const QString& family)
{
    edit([&](CyberTheme& t) {
        if (family.isEmpty())
            t.fontFamily.reset();
        else
            t.fontFamily = family;
    });
}

void ThemeEditor::setFontSize(double size)
{
    // Plus infinity would pass the test below and be stored, though JSON cannot hold it. Minus
    // infinity is ignored too and does not remove the size.
    if (std::isinf(size))
        return;
    edit([&](CyberTheme& t) {
        // NaN fails this test and so removes the size, as 0 does.
        if (size > 0)
            t.fontSize = size;
        else
            t.fontSize.reset();
    });
}
