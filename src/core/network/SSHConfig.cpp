#include "core/network/SSHConfig.h"

#include "core/base/StrictDecode.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int kMaxIncludeDepth = 3;

struct HostScan {
    QString home;
    QSet<QString> seen;
    QStringList hosts;

    void parse(const QString& path, int depth)
    {
        if (depth > kMaxIncludeDepth)
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const std::optional<QString> text = StrictDecode::utf8(file.readAll());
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
    HostScan scan{homeDirectory, {}, {}};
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
