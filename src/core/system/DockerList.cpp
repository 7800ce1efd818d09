#include "core/system/DockerList.h"

namespace DockerList {

QStringList candidates(const QString& home)
{
    return {QStringLiteral("/usr/local/bin/docker"), QStringLiteral("/usr/bin/docker"),
            QStringLiteral("/opt/homebrew/bin/docker"), home + QStringLiteral("/.docker/bin/docker"),
            QStringLiteral("/Applications/Docker.app/Contents/Resources/bin/docker")};
}

QStringList arguments()
{
    return {QStringLiteral("ps"), QStringLiteral("--format"), QStringLiteral("{{.Names}}\t{{.Status}}")};
}

State read(const std::optional<QString>& path, const Run::Result& result)
{
    if (!path)
        return {notInstalled, std::nullopt};
    if (!result.ok)
        return {daemonDown, std::nullopt};
    QStringList rows;
    for (QString line : result.out.split(u'\n', Qt::SkipEmptyParts)) {
        line.replace(u'\t', QStringLiteral("  "));
        rows << line;
    }
    return {rows.isEmpty() ? std::optional<QString>(noContainers) : std::nullopt, rows};
}

} // namespace DockerList
