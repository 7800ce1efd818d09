#include "core/system/DockerList.h"

#include <QRegularExpression>

namespace DockerList {

QStringList candidates(const QString& home)
{
    return {QStringLiteral("/usr/local/bin/docker"), QStringLiteral("/usr/bin/docker"),
            QStringLiteral("/home/linuxbrew/.linuxbrew/bin/docker"), home + QStringLiteral("/.docker/bin/docker"),
            QStringLiteral("/snap/bin/docker")};
}

QStringList arguments()
{
    return {QStringLiteral("ps"), QStringLiteral("--format"), QStringLiteral("{{.Names}}\t{{.Status}}")};
}

QString permissionReason(const QString& out)
{
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.contains(QStringLiteral("permission denied"), Qt::CaseInsensitive))
            continue;
        // "…daemon socket at unix:///var/run/docker.sock: Get \"http://%2F…/containers/json\": dial unix …":
        // the request docker tried says nothing to the user.
        static const QRegularExpression request(QStringLiteral(R"(: (Get|Head|Post) ")"));
        const qsizetype cut = line.indexOf(request);
        return (cut > 0 ? line.left(cut) : line).trimmed();
    }
    return {};
}

State read(const std::optional<QString>& path, const Run::Result& result)
{
    if (!path)
        return {notInstalled, std::nullopt};
    if (!result.ok) {
        const QString reason = permissionReason(result.out);
        return {reason.isEmpty() ? daemonDown : QStringLiteral("🐳 ") + reason, std::nullopt};
    }
    QStringList rows;
    for (QString line : result.out.split(u'\n', Qt::SkipEmptyParts)) {
        line.replace(u'\t', QStringLiteral("  "));
        rows << line;
    }
    return {rows.isEmpty() ? std::optional<QString>(noContainers) : std::nullopt, rows};
}

} // namespace DockerList
