/*
 * Answers a terminal pane's questions from plain arguments and keeps no state between calls. While
 * a pane waits, shouldLaunch() and waitLogLine() both go by a try count that the caller has to
 * advance. shellPath() also serves programName() when there is no command. The file system is
 * consulted only in workingDirectory(); the other path handling works on the text alone.
 */
#include "core/term/TerminalPaneRules.h"

#include "core/base/Blanks.h"
#include "core/base/Graphemes.h"

#include <QFileInfo>
#include <QStringList>

namespace TerminalPaneRules {

bool shouldLaunch(bool inWindow, double width, int tries)
{
    // Both limits are strict: a width of exactly 100 still waits, and try 40 waits where try 41
    // launches.
    return (inWindow && width > minWidth) || tries > retryLimit;
}

QString pointText(double width)
{
    // Fifteen significant digits hide binary rounding noise. The letters n and i catch "nan" and
    // "inf", which must not gain ".0".
    QString text = QString::number(width, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QString> waitLogLine(int tries, bool inWindow, double width)
{
    // Try 0 logs too, since 0 % 10 is 0.
    if (tries % waitLogEvery != 0)
        return std::nullopt;
    return QStringLiteral("QuorTerm term wait tries=%1 window=%2 w=%3")
        .arg(tries)
        .arg(inWindow ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(pointText(width));
}

QString startLogLine(double width)
{
    return QStringLiteral("QuorTerm starting shell w=") + pointText(width);
}

QByteArray exitBanner(std::optional<int> code)
{
    const QByteArray number = code ? QByteArray::number(*code) : QByteArray("?");
    // The leading CR LF puts the banner on its own line even if the program ended mid-line; the
    // reset keeps the red out of the hint.
    return "\r\n\x1b[91m[Process exited (" + number + ")]\x1b[0m Press Return to restart\r\n";
}

QString shellPath(const std::optional<QString>& shellVariable)
{
    if (shellVariable && !shellVariable->isEmpty())
        return *shellVariable;
    return fallbackShell;
}

QString programName(const QStringList& command, const std::optional<QString>& shellVariable)
{
    // A program given as "/opt/tool/" has no file name and ends at the fallback shell's name.
    const QString name = QFileInfo(command.isEmpty() ? shellPath(shellVariable) : command.constFirst()).fileName();
    return name.isEmpty() ? QFileInfo(fallbackShell).fileName() : name;
}

QStringList callerEnvironment(const QStringList& defaults, const QStringList& caller)
{
    // Matched with the equals sign, so TERMINFO= or TERM_PROGRAM= still pass from the caller.
    const auto terminalOwn = [](const QString& entry) {
        return entry.startsWith(QLatin1StringView("TERM=")) || entry.startsWith(QLatin1StringView("COLORTERM="));
    };
    QStringList env;
    for (const QString& entry : defaults)
        if (terminalOwn(entry))
            env << entry;
    // Above 0 rather than at least 0: this drops entries without "=" and those with an empty name,
    // such as "=x".
    for (const QString& entry : caller)
        if (entry.indexOf(u'=') > 0 && !terminalOwn(entry))
            env << entry;
    return env;
}

QString loginArgv0(const QString& shell)
{
    return u'-' + QFileInfo(shell).fileName();
}

QString workingDirectory(const QString& cwd, const QString& home)
{
    if (!cwd.isEmpty() && QFileInfo(cwd).isDir())
        return cwd;
    return home;
}

QString textContext(const std::optional<QString>& selection, const QString& buffer)
{
    if (selection && !selection->isEmpty()) {
        // Split into clusters so that cutting the front never halves a combined character.
        const QStringList clusters = Graphemes::split(*selection);
        if (clusters.size() <= contextSelectionLength)
            return *selection;
        return clusters.mid(clusters.size() - contextSelectionLength).join(QString());
    }
    QStringList kept;
    for (const QString& line : buffer.split(u'\n')) {
        const QString trimmed = trimmedBlanks(line, BlankSet::spacesAndTabs);
        if (!trimmed.isEmpty())
            kept << trimmed;
    }
    if (kept.size() > contextLines)
        kept = kept.mid(kept.size() - contextLines);
    return kept.join(u'\n');
}

QString pasteMissToast(PasteMiss why)
{
    // There is no default label, so compilers can warn when a new reason lacks a case; unreadable
    // shares the final return.
    switch (why) {
    case PasteMiss::silent:
        return pasteUnansweredToast;
    case PasteMiss::tooLarge:
        return pasteTooLargeToast;
    case PasteMiss::ownerGone:
        return QStringLiteral("\u2717 Nothing pasted: the program that copied it has quit");
    case PasteMiss::refused:
        return QStringLiteral("\u2717 Nothing pasted: the clipboard's owner refused it");
    case PasteMiss::notText:
        return QStringLiteral("\u2717 Nothing pasted: the clipboard holds no text");
    case PasteMiss::empty:
        return QStringLiteral("\u2717 Nothing pasted: the clipboard is empty");
    case PasteMiss::unreadable:
        break;
    }
    return QStringLiteral("\u2717 Nothing pasted: the clipboard could not be read");
}

} // namespace TerminalPaneRules
