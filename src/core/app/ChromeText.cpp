/*
 * Builds each text from the values passed in and keeps no state. An ssh host counts only when it
 * is set and not empty; the footer's connection and directory both ask hasHost(), so they judge it
 * alike.
 */
#include "core/app/ChromeText.h"

#include "core/base/Graphemes.h"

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

QString otherPaneTitle(const std::optional<QString>& customName, const QStringList& command, const QString& program)
{
    QString label = program;
    if (customName && !customName->isEmpty()) {
        label = *customName;
    } else if (!command.isEmpty()) {
        QStringList words = command;
        // Only the program word loses its folder: "/usr/bin/sleep 600" becomes "sleep 600".
        // Without a slash lastIndexOf() gives -1, and mid(0) keeps the word whole.
        words.first() = words.first().mid(words.first().lastIndexOf(u'/') + 1);
        label = words.join(u' ').simplified();
    }
    // The ellipsis takes one of the 48 places, so a label of 60 graphemes becomes 47 and the sign.
    // Cutting by grapheme keeps an accented letter or emoji in one piece.
    if (Graphemes::count(label) > paneLabelMax)
        return Graphemes::prefix(label, paneLabelMax - 1) + QChar(0x2026);
    return label;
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
