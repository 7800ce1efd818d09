#include "core/theme/ThemeLibrary.h"

#include "core/base/AppIdentity.h"
#include "core/theme/CanonicalOrder.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <utility>

namespace {

QString quoted(const QString& name)
{
    return QStringLiteral("\u201C%1\u201D").arg(name);
}

// The extension is what follows the last dot, compared exactly; a name that only starts with a dot
// (".quortheme") is a hidden file without one.
QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

QString withoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool isThemeFile(const QString& fileName)
{
    return extensionOf(fileName) == ThemeLibrary::fileExtension;
}

// Anything at the path, a dangling link included: writing there would replace it.
bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Entry names of a folder in the order themes are shown; a folder that cannot be listed is empty.
QStringList entryNames(const QString& folder)
{
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    CanonicalOrder::sort(names);
    return names;
}

// The whole file, refusing what cannot be a theme file before reading it: a pipe or device would
// block or never end, a huge file would only fill memory.
ThemeResult<QByteArray> readThemeFile(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (info.exists() && !info.isFile())
        return ThemeError(QStringLiteral("The file %1 is not a regular file").arg(quoted(name)));
    if (info.size() > ThemeLibrary::maxFileSize)
        return ThemeError(
            QStringLiteral("The file %1 is too large for a theme (%2 bytes)").arg(quoted(name)).arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ThemeError(QStringLiteral("The file %1 couldn't be read: %2").arg(quoted(name), file.errorString()));
    // The size may have grown since it was checked.
    const QByteArray data = file.read(ThemeLibrary::maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return ThemeError(QStringLiteral("The file %1 couldn't be read: %2").arg(quoted(name), file.errorString()));
    if (data.size() > ThemeLibrary::maxFileSize)
        return ThemeError(QStringLiteral("The file %1 is too large for a theme").arg(quoted(name)));
    return data;
}

ThemeDone makeFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return std::monostate{};
    return ThemeError(QStringLiteral("The folder %1 couldn't be created").arg(quoted(QFileInfo(folder).fileName())));
}

ThemeDone writeAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return std::monostate{};
    const QString reason = file.errorString();
    file.cancelWriting();
    return ThemeError(
        QStringLiteral("The file %1 couldn't be saved: %2").arg(quoted(QFileInfo(path).fileName()), reason));
}

// Encoded and decoded back, so nothing the codec would refuse to read is ever written.
ThemeResult<std::pair<QByteArray, CyberTheme>> encodeChecked(const CyberTheme& theme)
{
    ThemeResult<QByteArray> data = ThemeCodec::encode(theme);
    if (!data)
        return data.error();
    ThemeResult<CyberTheme> back = ThemeCodec::decode(data.value(), theme.id);
    if (!back)
        return back.error();
    return std::pair{std::move(data).value(), std::move(back).value()};
}

// An id with no letter or digit gets the codec's own fallback rather than the empty text, which
// would name the file ".quortheme".
QString baseID(const QString& name)
{
    const QString slug = ThemeCodec::slug(name);
    return slug.isEmpty() ? QString(ThemeCodec::fallbackID) : slug;
}

bool isBuiltInID(const QString& id)
{
    return ThemeCatalog::original(id).has_value();
}

CyberTheme foundOr(const ThemeCatalog& catalog, const QString& id, CyberTheme fallback)
{
    if (auto found = catalog.find(id))
        return *std::move(found);
    return fallback;
}

} // namespace

ThemeLibrary::ThemeLibrary(std::optional<QString> folder, QObject* parent)
    : QObject(parent),
      m_folder(QDir::cleanPath(QFileInfo(folder.value_or(AppIdentity::themesFolder())).absoluteFilePath()))
{
}

ThemeLibrary::~ThemeLibrary() = default;

QString ThemeLibrary::overridesFolder() const
{
    return QDir::cleanPath(m_folder + u'/' + AppIdentity::overridesFolderName);
}

bool ThemeLibrary::isWatching() const
{
    return m_watcher && m_watcher->directories().contains(m_folder);
}

void ThemeLibrary::start()
{
    QDir().mkpath(m_folder);
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ThemeLibrary::scheduleReload);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ThemeLibrary::scheduleReload);
    }
    reload();
}

void ThemeLibrary::scheduleReload()
{
    if (!m_pending) {
        m_pending = new QTimer(this);
        m_pending->setSingleShot(true);
        m_pending->setInterval(reloadDelayMs);
        connect(m_pending, &QTimer::timeout, this, &ThemeLibrary::reload);
    }
    // Restarting pushes the one reload to reloadDelayMs after the last event of a burst.
    m_pending->start();
}

// Both folders and their theme files. A directory watch sees entries come and go (an editor's save by
// rename, a copy, a removal) but not a file rewritten in place, so the files are watched as well. A
// file watch follows the file it was set on, which an atomic save replaces, so the file watches are
// set afresh on every reload; a folder made after start() is picked up the same way.
void ThemeLibrary::watchFolders()
{
    if (!m_watcher)
        return;
    if (const QStringList files = m_watcher->files(); !files.isEmpty())
        m_watcher->removePaths(files);
    const QStringList watchedFolders = m_watcher->directories();
    QStringList added;
    for (const QString& folder : {m_folder, overridesFolder()}) {
        if (!QFileInfo(folder).isDir())
            continue;
        if (!watchedFolders.contains(folder))
            added.append(folder);
        for (const QString& name : entryNames(folder))
            if (isThemeFile(name) && QFileInfo(folder + u'/' + name).isFile())
                added.append(folder + u'/' + name);
    }
    if (!added.isEmpty())
        m_watcher->addPaths(added); // a path that cannot be watched is simply not watched
}

void ThemeLibrary::reload()
{
    if (m_pending)
        m_pending->stop(); // this reload already sees what the pending one would
    QMap<QString, QString> problems;

    QList<CyberTheme> user;
    QSet<QString> taken;
    for (const QString& name : entryNames(m_folder)) {
        if (!isThemeFile(name))
            continue;
        const QString path = m_folder + u'/' + name;
        ThemeResult<QByteArray> data = readThemeFile(path);
        if (!data) {
            problems.insert(name, data.error().description());
            continue;
        }
        ThemeResult<CyberTheme> theme = ThemeCodec::decode(data.value(), withoutExtension(name));
        if (!theme) {
            problems.insert(name, theme.error().description());
            continue;
        }
        CyberTheme loaded = std::move(theme).value();
        if (isBuiltInID(loaded.id))
            loaded.id = QStringLiteral("user-") + loaded.id;
        if (taken.contains(loaded.id)) {
            problems.insert(name, QStringLiteral("duplicate id \"%1\" \u2014 skipped").arg(loaded.id));
            continue;
        }
        taken.insert(loaded.id);
        loaded.sourcePath = path;
        user.append(std::move(loaded));
    }
    m_catalog.setUser(std::move(user));

    QHash<QString, CyberTheme> overrides;
    const QString overridesPath = overridesFolder();
    for (const QString& name : entryNames(overridesPath)) {
        if (!isThemeFile(name))
            continue;
        const QString id = withoutExtension(name);
        if (!isBuiltInID(id))
            continue;
        const QString key = AppIdentity::overridesFolderName + u'/' + name;
        ThemeResult<QByteArray> data = readThemeFile(overridesPath + u'/' + name);
        if (!data) {
            problems.insert(key, data.error().description());
            continue;
        }
        ThemeResult<CyberTheme> theme = ThemeCodec::decode(data.value(), id);
        if (!theme) {
            problems.insert(key, theme.error().description());
            continue;
        }
        CyberTheme edited = std::move(theme).value();
        // The file name decides which built-in it edits, whatever id the file itself names.
        edited.id = id;
        edited.isBuiltIn = true;
        edited.sourcePath.reset();
        overrides.insert(id, edited);
    }
    m_catalog.setOverrides(std::move(overrides));

    watchFolders();
    m_errors = std::move(problems);
    emit errorsChanged();
    ++m_revision;
    emit revisionChanged();
}

bool ThemeLibrary::inFolder(const QString& path) const
{
    return QDir::cleanPath(QFileInfo(path).absolutePath()) == m_folder;
}

QString ThemeLibrary::pathFor(const QString& id) const
{
    return m_folder + u'/' + id + u'.' + fileExtension;
}

QUrl ThemeLibrary::fileURL(const CyberTheme& theme) const
{
    if (theme.sourcePath && inFolder(*theme.sourcePath))
        return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(*theme.sourcePath).absoluteFilePath()));
    return QUrl::fromLocalFile(pathFor(theme.id));
}

ThemeResult<QUrl> ThemeLibrary::save(const CyberTheme& theme)
{
    if (isBuiltInID(theme.id))
        return ThemeError(
            QStringLiteral("\"%1\" is a built-in theme id \u2014 use Save (override) or Duplicate").arg(theme.id));
    auto checked = encodeChecked(theme);
    if (!checked)
        return checked.error();
    // The id names the file and must read back unchanged, or the file would load as another theme
    // (an empty id would even write ".quortheme").
    if (checked.value().second.id != theme.id)
        return ThemeError(
            QStringLiteral("\"%1\" is not a usable theme id \u2014 use Duplicate to save it under a new name")
                .arg(theme.id));
    const QUrl url = fileURL(theme);
    const QString path = url.toLocalFile();
    // Only a theme read from that very file may replace it: a hand-named file that holds another id,
    // or a file that failed to load, is someone else's.
    const bool ownFile = theme.sourcePath && inFolder(*theme.sourcePath);
    if (!ownFile && occupied(path))
        return ThemeError(
            QStringLiteral("\"%1\" already exists in the Themes folder \u2014 use Duplicate to save under a new name")
                .arg(QFileInfo(path).fileName()));
    if (ThemeDone made = makeFolder(m_folder); !made)
        return made.error();
    if (ThemeDone written = writeAtomically(path, checked.value().first); !written)
        return written.error();
    reload();
    return url;
}

bool ThemeLibrary::idTaken(const QString& id) const
{
    return m_catalog.find(id).has_value() || occupied(pathFor(id));
}

QString ThemeLibrary::uniqueID(const QString& name) const
{
    const QString base = baseID(name);
    QString candidate = base;
    for (qint64 n = 2; idTaken(candidate); ++n)
        candidate = base + u'-' + QString::number(n);
    return candidate;
}

ThemeResult<CyberTheme> ThemeLibrary::duplicate(const CyberTheme& theme, const std::optional<QString>& name)
{
    const QString newName =
        name.value_or(theme.name + (theme.isBuiltIn ? QStringLiteral(" Custom") : QStringLiteral(" Copy")));
    CyberTheme copy = theme;
    copy.id = uniqueID(newName);
    copy.name = newName;
    copy.isBuiltIn = false;
    copy.sourcePath.reset();
    ThemeResult<QUrl> saved = save(copy);
    if (!saved)
        return saved.error();
    return foundOr(m_catalog, copy.id, copy);
}

ThemeResult<CyberTheme> ThemeLibrary::rename(const CyberTheme& theme, const QString& name)
{
    if (theme.isBuiltIn || isBuiltInID(theme.id))
        return ThemeError(QStringLiteral("Built-in themes can't be renamed \u2014 Duplicate it first"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return ThemeError(QStringLiteral("name must not be empty"));
    CyberTheme renamed = theme;
    renamed.name = trimmed;
    if (baseID(trimmed) != theme.id) {
        renamed.id = uniqueID(trimmed);
        renamed.sourcePath.reset();
    }
    ThemeResult<QUrl> saved = save(renamed);
    if (!saved)
        return saved.error();
    // The old file goes only once the new one is written, and only from this folder.
    const QString written = saved.value().toLocalFile();
    if (theme.sourcePath && *theme.sourcePath != written && inFolder(*theme.sourcePath)) {
        QFile::remove(*theme.sourcePath);
        reload();
    }
    return foundOr(m_catalog, renamed.id, renamed);
}

ThemeDone ThemeLibrary::deleteTheme(const CyberTheme& theme)
{
    if (theme.isBuiltIn || isBuiltInID(theme.id))
        return ThemeError(QStringLiteral("Built-in themes can't be deleted"));
    const QString path = fileURL(theme).toLocalFile();
    if (occupied(path)) {
        QFile file(path);
        if (!file.remove())
            return ThemeError(QStringLiteral("The file %1 couldn't be removed: %2")
                                  .arg(quoted(QFileInfo(path).fileName()), file.errorString()));
    }
    reload();
    return std::monostate{};
}

ThemeDone ThemeLibrary::exportTheme(const CyberTheme& theme, const QString& path)
{
    auto checked = encodeChecked(theme);
    if (!checked)
        return checked.error();
    return writeAtomically(path, checked.value().first);
}

ThemeResult<CyberTheme> ThemeLibrary::importTheme(const QString& path)
{
    ThemeResult<QByteArray> data = readThemeFile(path);
    if (!data)
        return data.error();
    ThemeResult<CyberTheme> decoded = ThemeCodec::decode(data.value(), withoutExtension(QFileInfo(path).fileName()));
    if (!decoded)
        return decoded.error();
    CyberTheme theme = std::move(decoded).value();
    if (idTaken(theme.id))
        theme.id = uniqueID(theme.id);
    theme.sourcePath.reset();
    ThemeResult<QUrl> saved = save(theme);
    if (!saved)
        return saved.error();
    return foundOr(m_catalog, theme.id, theme);
}

ThemeDone ThemeLibrary::saveOverride(const CyberTheme& theme)
{
    if (!isBuiltInID(theme.id))
        return std::monostate{};
    CyberTheme stored = theme;
    stored.isBuiltIn = true;
    stored.sourcePath.reset();
    auto checked = encodeChecked(stored);
    if (!checked)
        return checked.error();
    const QString folder = overridesFolder();
    if (ThemeDone made = makeFolder(folder); !made)
        return made.error();
    if (ThemeDone written = writeAtomically(folder + u'/' + theme.id + u'.' + fileExtension, checked.value().first);
        !written)
        return written.error();
    reload();
    return std::monostate{};
}

void ThemeLibrary::restoreDefault(const QString& id)
{
    // An id with a separator would reach outside "Overrides"; no built-in has one.
    if (!id.isEmpty() && !id.contains(u'/'))
        QFile::remove(overridesFolder() + u'/' + id + u'.' + fileExtension);
    reload();
}

void ThemeLibrary::restoreAllBuiltIns()
{
    const QString folder = overridesFolder();
    for (const QString& id : m_catalog.overrides().keys())
        QFile::remove(folder + u'/' + id + u'.' + fileExtension);
    reload();
}
