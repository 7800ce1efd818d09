#include "core/system/GitPulse.h"

#include "core/base/OutsideText.h"

namespace GitPulse {

QStringList gitArgs(const QString& dir, const QStringList& tail)
{
    QStringList args{QStringLiteral("--no-optional-locks"),
                     QStringLiteral("-c"),
                     QStringLiteral("core.fsmonitor=false"),
                     QStringLiteral("-c"),
                     QStringLiteral("core.untrackedCache=false"),
                     QStringLiteral("-C"),
                     dir};
    args += tail;
    return args;
}

Step branch()
{
    return {{QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")}, 4};
}

Step unbornBranch()
{
    return {{QStringLiteral("symbolic-ref"), QStringLiteral("--short"), QStringLiteral("HEAD")}, 4};
}

Step changes()
{
    return {{QStringLiteral("status"), QStringLiteral("--porcelain")}, 6};
}

Step commits()
{
    return {{QStringLiteral("log"), QStringLiteral("-n"), QStringLiteral("8"),
             QStringLiteral("--pretty=format:%h %s (%cr)")},
            4};
}

QStringList lines(const QString& out)
{
    return out.split(u'\n', Qt::SkipEmptyParts);
}

QStringList subjects(const QString& out)
{
    QStringList shown;
    for (const QString& line : lines(out))
        if (QString clean = OutsideText::clean(line); !clean.isEmpty())
            shown << clean;
    return shown;
}

QString refusal(const QString& out)
{
    const QStringList said = lines(out);
    if (said.isEmpty())
        return {};
    QString first = said.first().trimmed();
    for (const QLatin1String prefix : {QLatin1String("fatal: "), QLatin1String("error: ")}) {
        if (first.startsWith(prefix))
            first.remove(0, prefix.size());
    }
    if (first.isEmpty() || first.startsWith(QLatin1String("not a git repository")))
        return {};
    return QStringLiteral("git: ") + OutsideText::clean(first);
}

} // namespace GitPulse
