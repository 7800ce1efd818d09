#include "core/network/SSHConfig.h"

#include "core/base/StrictDecode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int kMaxIncludeDepth = 3;
// No real configuration comes near this; an include naming a device or a huge file stops here.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

struct HostScan {
    QString home;
    QSet<QString> seen;
    QStringList hosts;
    // The shallowest depth each file was read at. Reading it again as deep or deeper adds nothing, and a
    // file that includes itself many times would otherwise be read that many times over at every level.
    QHash<QString, int> readAt;

    void parse(const QString& path, int depth)
    {
        if (depth > kMaxIncludeDepth)
            return;
        if (const auto earlier = readAt.constFind(path); earlier != readAt.cend() && *earlier <= depth)
            return;
        readAt.insert(path, depth);
        // A FIFO would wait for a writer and a device may never end: regular files only.
        const QFileInfo info(path);
        if (!info.isFile() || info.size() > kMaxFileBytes)
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.read(kMaxFileBytes + 1);
        if (bytes.size() > kMaxFileBytes) // grew since it was looked at
            return;
        const std::optional<QString> text = StrictDecode::utf8(bytes);
        if (!text)
            return;
        // A carriage return of a CRLF file separates like a blank, so no alias ends in one.
        static const QRegularExpression wordBreaks(QStringLiteral("[ \\t\\r=]"));
        for (const QString& line : text->split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(wordBreaks, Qt::SkipEmptyParts);
            if (words.size() < 2)
                continue;
            const QString keyword = words.first().toLower();
            if (keyword == u"host") {
                for (const QString& alias : words.mid(1))
                    addAlias(alias);
            } else if (keyword == u"include") {
                for (const QString& name : words.mid(1))
                    if (!name.contains(u'*'))
                        parse(includePath(name), depth + 1);
            }
        }
    }

    void addAlias(const QString& alias)
    {
        if (alias.contains(u'*') || alias.contains(u'?') || alias.startsWith(u'!'))
            return;
        if (seen.contains(alias))
            return;
        seen.insert(alias);
        hosts << alias;
    }

    QString includePath(const QString& name) const
    {
        if (name.startsWith(u'~'))
            return home + name.mid(1);
        if (name.startsWith(u'/'))
            return name;
        return home + QStringLiteral("/.ssh/") + name;
    }
};

} // namespace

namespace SSHConfig {

QStringList hosts(const QString& homeDirectory)
{
    HostScan scan{homeDirectory, {}, {}, {}};
    scan.parse(homeDirectory + QStringLiteral("/.ssh/config"), 0);
    return scan.hosts;
}

} // namespace SSHConfig

namespace SSH {

QStringList hosts()
{
    return SSHConfig::hosts(QDir::homePath());
}

} // namespace SSH
