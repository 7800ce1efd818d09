#include "core/shell/LinkPolicy.h"

#include "core/base/Graphemes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace LinkPolicy {

namespace {

const QString fileNotFound = QStringLiteral("file not found");

// "~" and "~/x" are the home folder; "~name/x" is that user's; an unknown user stays as typed and so is
// never found, since it is not an absolute path.
QString expandTilde(const QString& path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;

    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(user.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return path;
    return QString::fromLocal8Bit(found->pw_dir) + rest;
}

QString extensionOf(const QString& component)
{
    const qsizetype dot = component.lastIndexOf(u'.');
    return dot < 0 ? QString() : component.mid(dot + 1).toLower();
}

Decision local(const QString& path, const PathPredicate& exists, const PathPredicate& executable)
{
    // Relative paths are never resolved: the terminal cannot know the directory the output meant.
    if (!path.startsWith(u'/') || !exists(path))
        return Decision::blocked(fileNotFound);
    const QUrl url = QUrl::fromLocalFile(path);
    for (const QString& component : path.split(u'/', Qt::SkipEmptyParts)) {
        if (riskyExtensions().contains(extensionOf(component)))
            return Decision::reveal(url);
    }
    if (executable(path))
        return Decision::reveal(url);
    return Decision::open(url);
}

} // namespace

const QSet<QString>& openSchemes()
{
    static const QSet<QString> schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return schemes;
}

const QSet<QString>& riskyExtensions()
{
    // clang-format off
    static const QSet<QString> extensions{
        // applications and launchers
        "app", "command", "tool", "terminal",
        // Linux launchers: a .desktop file opened through the desktop runs its Exec line
        "desktop", "appimage", "run",
        // shell and script sources
        "sh", "zsh", "bash", "csh", "ksh", "py", "pl", "rb", "js", "jar",
        // automation
        "scpt", "scptd", "applescript", "workflow", "action",
        // installers and images
        "pkg", "mpkg", "dmg", "prefpane", "kext",
        // internet locations and shortcuts
        "webloc", "inetloc", "fileloc", "url", "shortcut",
        // configuration and colour presets
        "itermcolors", "mobileconfig",
    };
    // clang-format on
    return extensions;
}

bool fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool isExecutable(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && info.isExecutable();
}

Decision decide(const QString& link, const PathPredicate& exists, const PathPredicate& executable)
{
    const QString text = link.trimmed();
    if (text.isEmpty() || Graphemes::count(text) > maxLength)
        return Decision::blocked(QStringLiteral("empty or oversized link"));

    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    // A one-letter scheme is a drive letter ("C:\..."), so the text is a path.
    if (scheme.size() > 1) {
        if (openSchemes().contains(scheme)) {
            if (scheme != u"mailto" && url.host().isEmpty())
                return Decision::blocked(QStringLiteral("link without a host"));
            return Decision::open(url);
        }
        if (scheme == u"file")
            return local(url.path(QUrl::FullyDecoded), exists, executable);
        return Decision::blocked(scheme + QStringLiteral(": links are not opened from terminal output"));
    }

    QString path = expandTilde(text);
    if (!exists(path)) {
        // compiler output: "file.c:12" or "file.c:12:5"
        static const QRegularExpression lineColumn(QStringLiteral(":[0-9]+(?::[0-9]+)?$"));
        path.remove(lineColumn);
    }
    return local(path, exists, executable);
}

std::optional<QString> notice(const Decision& decision)
{
    switch (decision.kind) {
    case Decision::Kind::open:
        return std::nullopt;
    case Decision::Kind::reveal:
        return QStringLiteral("Shown in file manager (not opened): ") +
               QFileInfo(QDir::cleanPath(decision.url.toLocalFile())).fileName();
    case Decision::Kind::blocked:
        return QStringLiteral("Link not opened \u2014 ") + decision.reason;
    }
    return std::nullopt;
}

} // namespace LinkPolicy
