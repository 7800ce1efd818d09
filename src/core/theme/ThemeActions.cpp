/*
 * Runs the theme commands of the user interface: questions go through the dialogs in Env, the work
 * goes to its theme library, and an error from importing, exporting, copying or deleting is shown
 * in an alert. A dialog left without a choice ends the command with nothing changed. Deletion is
 * split in two, so that performDelete() can run without a question and hand its error back, while
 * confirmDelete() adds the question and the alert.
 */
#include "core/theme/ThemeActions.h"

#include "core/shell/LinkOpener.h"
#include "core/theme/CanonicalOrder.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeDialogs.h"
#include "core/theme/ThemeName.h"
#include "core/theme/ThemeStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ThemeActions {

namespace {

const QString kCancel = QStringLiteral("Cancel");

void fail(const Env& env, const QString& message, const ThemeError& error)
{
    // The button list is empty and the answer is ignored, since an alert offers no choice.
    env.dialogs.ask({message, error.description(), {}});
}

bool confirmed(const Env& env, const QString& message, const QString& informative, const QString& action)
{
    // The answer is compared with the index of the action, which is first in the list; any other
    // value counts as a refusal. Reordering the buttons would make Cancel confirm.
    return env.dialogs.ask({message, informative, {action, kCancel}}) == 0;
}

} // namespace

void importTheme(const Env& env, const std::function<void(const QString& id)>& apply)
{
    const auto path =
        env.dialogs.chooseOpen({QStringLiteral("Import a QuorTerm .quortheme file"), {themeFilter, jsonFilter}});
    if (!path || path->isEmpty())
        return;
    ThemeResult<CyberTheme> imported = env.library.importTheme(*path);
    if (!imported) {
        fail(env, QStringLiteral("Couldn't import \u201C%1\u201D").arg(QFileInfo(*path).fileName()), imported.error());
        return;
    }
    // An empty std::function throws when called, so a caller may pass none only because of this
    // test.
    if (apply)
        apply(imported->id);
}

void exportTheme(const Env& env, const CyberTheme& theme)
{
    const auto path = env.dialogs.chooseSave({theme.id + QStringLiteral(".quortheme"), {themeFilter}});
    if (!path || path->isEmpty())
        return;
    if (ThemeDone written = env.library.exportTheme(theme, *path); !written)
        fail(env, QStringLiteral("Export failed"), written.error());
}

void openFolder(const Env& env)
{
    const QString folder = env.library.folder();
    // mkpath() also creates missing parents and succeeds when the folder is already there, so it
    // can run each time.
    QDir().mkpath(folder);
    env.opener.open(QUrl::fromLocalFile(folder));
}

std::optional<QString> newFromCurrent(const Env& env, const CyberTheme& theme)
{
    CyberTheme copy = theme;
    copy.author = env.author;
    // " Custom" for every theme, not the library's " Copy" for user themes.
    ThemeResult<CyberTheme> created = env.library.duplicate(copy, theme.name + QStringLiteral(" Custom"));
    if (!created) {
        fail(env, QStringLiteral("Couldn't create theme"), created.error());
        return std::nullopt;
    }
    return created->id;
}

bool confirmDelete(const Env& env, const CyberTheme& theme, ThemeStore& themes)
{
    // Tested before the question, so a built-in reaches neither the dialog nor the library.
    if (theme.isBuiltIn)
        return false;
    if (!confirmed(env, QStringLiteral("Delete \u201C%1\u201D?").arg(ThemeName::shown(theme)),
                   QStringLiteral("The theme file is moved out of your Themes folder for good. Built-in themes are "
                                  "not affected."),
                   QStringLiteral("Delete")))
        return false;
    if (ThemeDone deleted = performDelete(env.library, theme, themes); !deleted) {
        fail(env, QStringLiteral("Couldn't delete theme"), deleted.error());
        return false;
    }
    return true;
}

ThemeDone performDelete(ThemeLibrary& library, const CyberTheme& theme, ThemeStore& themes)
{
    // Taken before the deletion, while theme and the current id are still as the caller passed
    // them. theme is a reference and is not read again after deleteTheme().
    const bool wasCurrent = themes.themeID() == theme.id;
    ThemeDone deleted = library.deleteTheme(theme);
    if (!deleted)
        return deleted;
    // The new current id is set before the revision rises, so whoever reacts to the revision no
    // longer finds the deleted id as the current one.
    if (wasCurrent)
        themes.setThemeID(ThemeCatalog::originals().constFirst().id);
    themes.bumpRevision();
    return deleted;
}

void confirmRestore(const Env& env, const QString& id)
{
    const auto shipped = ThemeCatalog::original(id);
    // The id must belong to a shipped theme, whose name the question shows, and must have an
    // override to drop.
    if (!shipped || !env.library.catalog().isModified(id))
        return;
    if (confirmed(env, QStringLiteral("Restore \u201C%1\u201D to its default?").arg(shipped->name),
                  QStringLiteral("Your edits to this built-in theme will be discarded. Your own themes are not "
                                 "affected."),
                  QStringLiteral("Restore Default")))
        env.library.restoreDefault(id);
}

void confirmRestoreAll(const Env& env)
{
    // This refers to the catalog's own hash, which a reload replaces. Count and names are copied
    // out before the dialog opens, and the reference is not used after that.
    const QHash<QString, CyberTheme>& overrides = env.library.catalog().overrides();
    const qsizetype count = overrides.size();
    if (count == 0)
        return;
    QStringList names;
    // The shipped names are listed, not those of the overrides, which an edit may have changed. A
    // QHash has no fixed order, hence the sort below.
    for (const QString& id : overrides.keys())
        if (const auto shipped = ThemeCatalog::original(id))
            names.append(shipped->name);
    CanonicalOrder::sort(names);
    // One arg() call with all three texts fills the places in a single pass, so a "%1" inside a
    // theme name stays as it is. A count of 1 gives "1 built-in theme:", a count of 3 "3 built-in
    // themes:".
    const QString informative = QStringLiteral("Discards your edits to %1 built-in theme%2: %3. Your own themes are "
                                               "not affected.")
                                    .arg(QString::number(count), count == 1 ? QString() : QStringLiteral("s"),
                                         names.join(QStringLiteral(", ")));
    if (confirmed(env, QStringLiteral("Restore all built-in themes?"), informative, QStringLiteral("Restore All")))
        env.library.restoreAllBuiltIns();
}

} // namespace ThemeActions
