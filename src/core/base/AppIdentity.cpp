#include "core/base/AppIdentity.h"

#include "core/base/Keychain.h"

#include <QDir>
#include <QStandardPaths>
#include <atomic>

namespace AppIdentity {

namespace {

// Written once on the main thread before other threads start, read from any; atomic so a late reader
// never sees a torn value.
std::atomic<bool> developmentCopy{false};

QString join(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + u'/' + name);
}

// The XDG rule: a relative or empty XDG_DATA_HOME is ignored.
QString dataHome()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!location.isEmpty() && QDir::isAbsolutePath(location))
        return location;
    return join(QDir::homePath(), QStringLiteral(".local/share"));
}

QString documents()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!location.isEmpty() && QDir::isAbsolutePath(location))
        return location;
    return join(QDir::homePath(), QStringLiteral("Documents"));
}

} // namespace

void configure(const std::optional<QString>& bundleID)
{
    if (!bundleID || *bundleID == releaseBundleID)
        return;
    developmentCopy = true;
}

bool isDevelopmentCopy()
{
    return developmentCopy;
}

QString keychainService()
{
    return developmentCopy ? Keychain::developmentService : Keychain::releaseService;
}

QString supportFolderName()
{
    return developmentCopy ? developmentFolderName : releaseFolderName;
}

QString supportFolder()
{
    return join(dataHome(), supportFolderName());
}

QString stateFolder()
{
    return join(supportFolder(), stateFolderName);
}

QString themesFolder()
{
    return join(supportFolder(), themesFolderName);
}

QString themeOverridesFolder()
{
    return join(themesFolder(), overridesFolderName);
}

QString defaultLogFolder()
{
    return join(join(documents(), supportFolderName()), QStringLiteral("Logs"));
}

void resetForTesting()
{
    developmentCopy = false;
}

} // namespace AppIdentity
