/*
 * Builds the environment that loads the zsh integration into a new shell and keeps the on-disk
 * copy it points at. launchEnvironment first has environment prepare the folders, write the prompt
 * files and list the integration entries, then mergeEnvironment lays these over the inherited
 * ones. An empty integration list means the shell starts without it, so a failure here does not
 * stop the launch. The path tests near the end keep the program's own folder from being taken for
 * the user's zsh folder when it is started from one of its own shells.
 */
#include "core/term/ShellSetup.h"

#include "core/base/AppIdentity.h"
#include "core/base/StateFile.h"
#include "core/shell/DisplayHostName.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>

namespace {

QString join(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + u'/' + name);
}

QString entryName(const QString& entry)
{
    // Splits at the first "=", so "A=B=C" gives "A". An entry without one gives an empty name,
    // which callers treat as no name.
    const qsizetype equals = entry.indexOf(u'=');
    return equals < 0 ? QString() : entry.left(equals);
}

QString executableFolder()
{
    // applicationDirPath needs an application object; without one the executable is found through
    // /proc and its last path part cut off.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

// A link or a plain file where the folder should be goes by itself: following a link here would empty
// whatever folder it points at.
bool removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and says no for a dangling one, which would still block the rename,
    // so links are asked about separately.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

// Regular files and folders only: a FIFO or device in the resources would block or never end.
std::optional<QString> copyTree(const QString& from, const QString& to)
{
    const QDir source(from);
    // Hidden is needed because zsh reads dot files from ZDOTDIR. Without FollowSymlinks the
    // iterator does not descend into linked folders.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = join(to, source.relativeFilePath(path));
        // A link to a folder matches neither branch and is skipped. A link to a regular file
        // passes isFile, which looks at the link's target.
        if (info.isDir() && !info.isSymLink()) {
            if (!QDir().mkpath(target))
                return QStringLiteral("could not create the folder %1").arg(target);
        } else if (info.isFile()) {
            if (!StateFile::copy(path, target))
                return QStringLiteral("could not copy %1 to %2").arg(path, target);
        }
    }
    return std::nullopt;
}

// The fresh copy is made beside the old folder and moved in, so a shell starting meanwhile finds either
// the whole old copy or the whole new one, never half a folder.
std::optional<QString> refreshIntegrationFolder(const QString& source, const QString& destination)
{
    if (!QFileInfo(source).isDir())
        return QStringLiteral("the integration resources %1 are not a folder").arg(source);
    // Placed next to the destination so that the final rename stays within one parent folder. On
    // each early return below, the destructor deletes the partial copy.
    QTemporaryDir staging(destination + QStringLiteral(".new-XXXXXX"));
    if (!staging.isValid())
        return QStringLiteral("could not create a folder beside %1: %2").arg(destination, staging.errorString());
    if (auto error = copyTree(source, staging.path()))
        return error;
    // Must come before the rename, which does not replace an existing entry. By now the new copy
    // is complete, so a failed copy leaves the old folder untouched.
    if (!removeEntry(destination))
        return QStringLiteral("could not remove the old integration folder %1").arg(destination);
    if (!QDir().rename(staging.path(), destination))
        return QStringLiteral("could not move the integration folder into %1").arg(destination);
    // The folder now lives under its final name, so the temporary object must give up ownership of
    // it.
    staging.setAutoRemove(false);
    return std::nullopt;
}

// Install and build-tree places in any letter case, as parts of a path ("/share/quorterm/zsh" also covers
// ~/.local/share/QuorTerm/zsh).
bool namesPlace(const QString& lowerPath, const QString& place)
{
    // The added slash ends the match at a whole path part: "/share/quorterm/zsh/x" matches,
    // "/share/quorterm/zsh2" does not.
    return lowerPath.endsWith(place) || lowerPath.contains(place + u'/');
}

bool isUnder(const QString& lowerPath, const QString& folder)
{
    // Only the folder is lowered here; the caller passes a path already in lower case.
    const QString lowerFolder = folder.toLower();
    return lowerPath == lowerFolder || lowerPath.startsWith(lowerFolder + u'/');
}

} // namespace

ShellSetup::ShellSetup(Defaults& defaults, ShellSessions* sessions, Probes stand_ins)
    : probes(std::move(stand_ins)), m_defaults(defaults), m_sessions(sessions)
{
}

bool ShellSetup::nerdFontInstalled() const
{
    if (probes.nerdFont)
        return probes.nerdFont();
    // The font database needs a GUI application; a tool without one simply gets no icons.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QFontDatabase::hasFamily(nerdFontFamily);
}

QString ShellSetup::hostName() const
{
    return probes.hostName ? probes.hostName() : DisplayHostName::current();
}

// Steps 3 and 4 of a shell start: the folders, then the integration copy when it is due.
std::optional<QString> ShellSetup::prepareFolders(const QString& source)
{
    const QString support = AppIdentity::supportFolder();
    if (!QDir().mkpath(support))
        return QStringLiteral("could not create the folder %1").arg(support);
    if (!QDir().mkpath(stateFolder()))
        return QStringLiteral("could not create the folder %1").arg(stateFolder());
    const QString destination = integrationFolder();
    // The flag alone is not enough: if the copy is deleted while the program runs, the missing
    // main script makes the next shell start copy it again.
    if (m_shimCopied && QFileInfo::exists(join(destination, mainScriptName)))
        return std::nullopt;
    if (auto error = refreshIntegrationFolder(source, destination))
        return error;
    // Set only after success, so a failed refresh is tried again at the next shell start.
    m_shimCopied = true;
    return std::nullopt;
}

QString ShellSetup::promptStyleEntry(const ThemeCatalog& catalog, const QString& themeID) const
{
    // "auto" is no style: the theme's own layout.
    if (const auto style = PromptStyle::parse(promptStyle(catalog)))
        return style->rawValue();
    return catalog.theme(themeID).prompt.style.rawValue();
}

bool ShellSetup::integrationEnabled() const
{
    const QVariant value = ud().object(integrationKey);
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

const QString& ShellSetup::token()
{
    // Function-local static: made once, thread-safe, never written to disk.
    static const QString value = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    return value;
}

// The checks run from cheap to costly and each returns an empty list, so nothing is written to
// disk when the integration is off or has no source folder.
QStringList ShellSetup::environment(const ThemeCatalog& catalog, const QString& themeID)
{
    if (!integrationEnabled())
        return {};
    const std::optional<QString> source = zshSource();
    if (!source)
        return {};
    if (const auto error = prepareFolders(*source)) {
        qWarning("QuorTerm shell integration disabled: %s", qUtf8Printable(*error));
        return {};
    }

    writePromptTheme(catalog, themeID);
    writeThemeList(catalog);

    const bool nerd = nerdFontInstalled();
    // Decides both prompt entries together: either the theme id and its style are sent, or "keep"
    // stands in both.
    const bool native = wouldUseNative(promptStyle(catalog));
    const QString keep = QStringLiteral("keep");
    const QString folder = integrationFolder();
    // The number of entries has to agree with integrationEntryCount, so a new one means changing
    // that constant as well.
    return {
        QStringLiteral("ZDOTDIR=") + folder,
        QStringLiteral("QUORTERM_ORIG_ZDOTDIR=") + origZdotdir(),
        QStringLiteral("QUORTERM_ZDOTDIR=") + folder,
        QStringLiteral("QUORTERM_SHIM_DEPTH=0"),
        QStringLiteral("QUORTERM_INTEGRATION=1"),
        QStringLiteral("QUORTERM_TOKEN=") + token(),
        QStringLiteral("QUORTERM_STATE_DIR=") + stateFolder(),
        QStringLiteral("QUORTERM_HOSTNAME=") + hostName(),
        QStringLiteral("QUORTERM_PROMPT=") + (native ? themeID : keep),
        QStringLiteral("QUORTERM_PROMPT_STYLE=") + (native ? promptStyleEntry(catalog, themeID) : keep),
        QStringLiteral("QUORTERM_SSH_SHARE=") + (ud().boolValue(QStringLiteral("sshShareLogin")) ? u'1' : u'0'),
        QStringLiteral("QUORTERM_NERD=") + (nerd ? u'1' : u'0'),
        QStringLiteral("COLORTERM=truecolor"),
    };
}

QStringList ShellSetup::mergeEnvironment(const QStringList& base, const QStringList& integration)
{
    QStringList merged;
    merged.reserve(base.size() + 1 + integration.size());
    const QString termProgram = entryName(termProgramEntry);
    for (const QString& entry : base) {
        if (entryName(entry) != termProgram) // ours, once
            merged.append(entry);
    }
    merged.append(termProgramEntry);
    // Has to run before the integration list is added, since that list itself holds ZDOTDIR and
    // QUORTERM_ entries, which this would drop.
    scrubInherited(merged);

    // Removing the old entries first leaves one value per name: an inherited COLORTERM goes when
    // the integration brings its own. With an empty integration list nothing more is removed.
    QSet<QString> replaced;
    for (const QString& entry : integration) {
        const QString name = entryName(entry);
        if (!name.isEmpty())
            replaced.insert(name);
    }
    merged.removeIf([&replaced](const QString& entry) {
        // Entries without "=" have no name to compare and stay.
        const QString name = entryName(entry);
        return !name.isEmpty() && replaced.contains(name);
    });
    merged.append(integration);
    return merged;
}

QStringList ShellSetup::launchEnvironment(const ThemeCatalog& catalog, const QStringList& base, const QString& themeID)
{
    return mergeEnvironment(base, environment(catalog, themeID));
}

const QSet<QString>& ShellSetup::scrubEnvKeys()
{
    static const QSet<QString> keys{QStringLiteral("ZDOTDIR")};
    return keys;
}

void ShellSetup::scrubInherited(QStringList& entries)
{
    entries.removeIf([](const QString& entry) {
        if (!entry.contains(u'='))
            return false;
        const QString name = entryName(entry);
        return scrubEnvKeys().contains(name) || name.startsWith(QLatin1StringView("QUORTERM_"));
    });
}

QString ShellSetup::integrationFolder()
{
    return join(AppIdentity::supportFolder(), zshFolderName);
}

QString ShellSetup::stateFolder()
{
    return AppIdentity::stateFolder();
}

std::optional<QString> ShellSetup::zshSource() const
{
    // A probe's folder that does not exist gives none instead of falling through to the real
    // places, so a test can stage missing resources.
    if (probes.zshSource)
        return QFileInfo(*probes.zshSource).isDir() ? probes.zshSource : std::nullopt;
    // The installed place is tried first. join resolves the "..", so a program in /usr/bin looks
    // in /usr/share/quorterm/zsh.
    QStringList candidates{join(executableFolder(), QStringLiteral("../share/quorterm/zsh"))};
#ifdef QUORTERM_ZSH_DIR
    candidates.append(QStringLiteral(QUORTERM_ZSH_DIR));
#endif
#ifdef QUORTERM_SOURCE_DIR
    candidates.append(join(QStringLiteral(QUORTERM_SOURCE_DIR), QStringLiteral("resources/zsh")));
#endif
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return std::nullopt;
}

QString ShellSetup::standardizedPath(const QString& path)
{
    QString expanded = path;
    // Only the current user's home is expanded; "~name/x" stays as it is. mid(1) keeps the slash,
    // so "~/a" becomes the home folder plus "/a".
    if (expanded == u"~" || expanded.startsWith(QLatin1StringView("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    return QDir::cleanPath(expanded);
}

bool ShellSetup::isShimZdotdir(const QString& path)
{
    const QString standard = standardizedPath(path);
    // Refused before the script lookup, so neither an empty path nor the root folder can count as
    // an integration folder.
    if (standard.isEmpty() || standard == u"/")
        return false;
    // The main script settles it wherever the folder lies. The name tests below also recognize a
    // folder whose script is gone.
    const QFileInfo script(join(standard, mainScriptName));
    if (script.isFile() && script.isReadable())
        return true;

    const QString lower = standard.toLower();
    static const QStringList containedPlaces{
        QStringLiteral("/application support/quorterm/zsh"),
        QStringLiteral("/application support/quorterm-dev/zsh"),
        QStringLiteral("/quorterm/shell/zsh/"),
    };
    for (const QString& place : containedPlaces) {
        if (lower.contains(place))
            return true;
    }
    if (lower.endsWith(QLatin1StringView("/quorterm/shell/zsh")) ||
        lower.endsWith(QLatin1StringView("/contents/resources/zsh")))
        return true;

    // Ours on Linux: the install folder and the support folder of either copy, also when the support
    // folder has been deleted and when the data folder is not called "share".
    if (namesPlace(lower, QStringLiteral("/share/quorterm/zsh")) ||
        namesPlace(lower, QStringLiteral("/share/quorterm-dev/zsh")))
        return true;
    // The parent of the support folder is where both copies keep their data, so a release copy
    // also recognizes the development copy's folder, and the other way round.
    const QString dataHome = QFileInfo(AppIdentity::supportFolder()).path();
    for (const QString& name : {AppIdentity::releaseFolderName, AppIdentity::developmentFolderName}) {
        if (isUnder(lower, join(join(dataHome, name), zshFolderName)))
            return true;
    }
    return false;
}

QString ShellSetup::origZdotdir()
{
    // The order matters inside one of our own shells: there ZDOTDIR names the integration folder,
    // while QUORTERM_ORIG_ZDOTDIR still holds the user's. Skipping integration folders keeps ours
    // from being handed on as the user's.
    for (const char* name : {"QUORTERM_ORIG_ZDOTDIR", "ZDOTDIR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty() && !isShimZdotdir(value))
            return standardizedPath(value);
    }
    return QDir::homePath();
}
