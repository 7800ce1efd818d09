#include "core/app/ChromeText.h"

namespace ChromeText {

namespace {

bool hasHost(const std::optional<QString>& host)
{
    return host && !host->isEmpty();
}

} // namespace

QString titleSubtitle(const QString& displayCwd, const QString& program)
{
    return QStringLiteral("\u2014 ") + program + QStringLiteral(" \u2014 ") + displayCwd;
}

QString paneTitle(const QString& program)
{
    return QStringLiteral("MAIN // ") + program.toUpper();
}

QString titleVersion(const QString& version)
{
    return u'v' + version;
}

QString footerVersion(const QString& version)
{
    if (version.isEmpty())
        return QStringLiteral("QuorTerm \u2014");
    return QStringLiteral("QuorTerm ") + version;
}

Connection footerConnection(bool shellAlive, const std::optional<QString>& sshHost, const QString& program)
{
    if (!shellAlive)
        return {QStringLiteral("Disconnected"), false};
    if (hasHost(sshHost))
        return {QStringLiteral("SSH: ") + *sshHost, true};
    return {QStringLiteral("Local ") + program, true};
}

QString footerDirectory(const std::optional<QString>& sshHost, const QString& displayCwd)
{
    if (hasHost(sshHost))
        return *sshHost + u':' + displayCwd;
    return displayCwd;
}

std::optional<QString> footerToast(const std::optional<QString>& toast)
{
    if (!toast || toast->isEmpty())
        return std::nullopt;
    return QStringLiteral("\u00B7 ") + *toast;
}

} // namespace ChromeText
