#pragma once
// The user's theme files: every .quortheme file of the Themes folder becomes a user theme of the
// catalog(), every file of its "Overrides" sub-folder the user's edit of a built-in theme. Other
// programs may change the folder at any time (an editor saving, the file manager), so it is watched
// and read again a moment after the last change. Every theme written goes through the codec twice,
// encoded and decoded back, so an invalid theme never reaches the disk.
//
//   Themes/                       folder()
//       <id>.quortheme            user themes written here; any file name is read
//       Overrides/<id>.quortheme  overridesFolder(): edited built-ins, one per built-in id
//
// The application owns the one library of a run; main thread only.
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeError.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

class QFileSystemWatcher;
class QTimer;

// What an operation without a value of its own answers: done, or why not.
using ThemeDone = ThemeResult<std::monostate>;

class ThemeLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    static constexpr QLatin1StringView fileExtension{"quortheme"};
    // Read delay after the last change in the folder: an editor's write, rename and attribute change
    // become one reload.
    static constexpr int reloadDelayMs = 300;
    // Theme files are a few kilobytes; anything far larger is no theme and is not read into memory.
    static constexpr qint64 maxFileSize = 1 << 20;

    // None: the Themes folder of the support folder as it is now. Reads and creates nothing.
    explicit ThemeLibrary(std::optional<QString> folder = std::nullopt, QObject* parent = nullptr);
    ~ThemeLibrary() override;

    QString folder() const { return m_folder; }
    QString overridesFolder() const;

    // Problems of the last reload: file name (or "Overrides/" + file name) to problem text.
    const QMap<QString, QString>& errors() const { return m_errors; }
    // Rises by one at the end of every reload.
    qint64 revision() const { return m_revision; }
    bool isWatching() const;

    // Creates the folder, reloads, and starts the watch; a later call reloads and starts the watch
    // only if it is not running yet.
    void start();
    // The themes of the last reload: the built-ins with the overrides read, and the user themes.
    const ThemeCatalog& catalog() const { return m_catalog; }

    // Reads both folders again into catalog(), replaces errors() and raises revision(). Files that fail are left out
    // and listed in errors(); nothing else stops it.
    void reload();

    // Where the theme is (or would be) stored: its own file when it was read from this folder,
    // whatever that file is called; otherwise <id>.quortheme in the folder.
    QUrl fileURL(const CyberTheme& theme) const;

    // Writes a user theme and reloads. Refuses built-in ids, ids that cannot name a file, and a theme
    // without a file of its own whose <id>.quortheme already exists (it belongs to some other theme,
    // or to a file that did not load).
    ThemeResult<QUrl> save(const CyberTheme& theme);
    // A copy under a free id. Without a name: the theme's name + " Custom" for a built-in, + " Copy"
    // otherwise.
    ThemeResult<CyberTheme> duplicate(const CyberTheme& theme, const std::optional<QString>& name = std::nullopt);
    // A user theme under a new name; a new id (and file, the old one removed) when the name gives one.
    ThemeResult<CyberTheme> rename(const CyberTheme& theme, const QString& name);
    // Removes a user theme's file (gone already is fine) and reloads.
    ThemeDone deleteTheme(const CyberTheme& theme);
    // Validates and writes the complete theme to any file; the library itself does not change.
    ThemeDone exportTheme(const CyberTheme& theme, const QString& path);
    // Copies a theme file into the folder under a free id; the source is only read.
    ThemeResult<CyberTheme> importTheme(const QString& path);

    // Stores an edited built-in; an id that no built-in has is ignored.
    ThemeDone saveOverride(const CyberTheme& theme);
    // Both never fail: a missing file is what was wanted.
    void restoreDefault(const QString& id);
    // Drops the overrides the last reload loaded; other files of "Overrides" stay.
    void restoreAllBuiltIns();

    // A free id derived from the name: its slug ("user-theme" when the name has no letter or digit),
    // then -2, -3, … while a theme of the catalog or a file of the folder has it.
    QString uniqueID(const QString& name) const;

signals:
    void errorsChanged();
    void revisionChanged();

private:
    void scheduleReload();
    void watchFolders();
    bool inFolder(const QString& path) const;
    QString pathFor(const QString& id) const;
    bool idTaken(const QString& id) const;

    QString m_folder;
    ThemeCatalog m_catalog;
    QMap<QString, QString> m_errors;
    qint64 m_revision = 0;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_pending = nullptr;
};
