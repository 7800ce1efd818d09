/*
 * Turns what a terminal reports into a short tab label. make() strips a host prefix from the
 * reported title and asks isMeaningful() whether the rest is worth showing; if not, it falls back
 * to the working directory and then to the shell's name. folder() shortens paths from either
 * source, and whichever text wins passes the same length limit at the end.
 */
#include "core/term/TabTitle.h"

#include "core/base/Graphemes.h"
#include "core/base/OutsideText.h"

#include <QRegularExpression>

namespace TabTitle {

namespace {

QString trimTrailingSlashes(QString path)
{
    // Stops at one character, so "///" ends as "/" and not as an empty path.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool hasAlphanumeric(const QString& text)
{
    // Goes by code points: a letter beyond the BMP is two surrogates in UTF-16, and neither half
    // counts as a letter.
    for (const char32_t scalar : text.toUcs4())
        if (QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar))
            return true;
    return false;
}

} // namespace

QString make(const QString& terminalTitle, const std::optional<QString>& cwd, const QString& home, const QString& shell)
{
    QString shellName = shell.mid(shell.lastIndexOf(u'/') + 1);
    if (shellName.isEmpty())
        shellName = QStringLiteral("zsh");

    QString title = terminalTitle.trimmed();
    // Shells commonly title their windows "user@host: ~/dir"; the prefix is noise in a tab.
    static const QRegularExpression userHost(QStringLiteral("^[^@\\s:]+@[^:\\s]+:"));
    // A title that is nothing but the prefix, such as "me@box:", is left whole; "me@box: ~/src"
    // becomes "~/src".
    if (const QRegularExpressionMatch match = userHost.match(title);
        match.hasMatch() && match.capturedEnd() < title.size())
        title = title.mid(match.capturedEnd()).trimmed();

    QString result;
    if (isMeaningful(title, shellName)) {
        const bool path = title.startsWith(u'/') || title == u"~" || title.startsWith(QStringLiteral("~/"));
        result = path ? folder(title, home, shellName) : title;
    } else if (cwd && !cwd->isEmpty()) {
        // A folder's name is anyone's: controls and direction overrides would reorder the tab's text.
        result = OutsideText::clean(folder(*cwd, home, shellName));
    } else {
        result = shellName;
    }
    // Counted in graphemes, so the cut never splits a combined character: 29 become 27 and the
    // ellipsis, 28 in all.
    if (Graphemes::count(result) > maxLength)
        return Graphemes::prefix(result, maxLength - 1) + QChar(0x2026);
    return result;
}

bool isMeaningful(const QString& title, const QString& shellName)
{
    if (title.isEmpty())
        return false;
    // "~" and "/" hold no letter or digit but still name a folder.
    if (!hasAlphanumeric(title) && title != u"~" && title != u"/")
        return false;
    // A login shell reports its name with a leading hyphen.
    const QString name = title.startsWith(u'-') ? title.mid(1) : title;
    static const QStringList bare{QStringLiteral("zsh"), QStringLiteral("bash"), QStringLiteral("sh"),
                                  QStringLiteral("fish"), QStringLiteral("login")};
    return name != shellName && !bare.contains(name);
}

QString folder(const QString& path, const QString& home, const QString& shellName)
{
    QString full = path;
    if (full == u"~" || full.startsWith(QStringLiteral("~/")))
        full = home + full.mid(1);
    full = trimTrailingSlashes(full);
    const QString homeDir = home.size() > 1 && home.endsWith(u'/') ? home.chopped(1) : home;
    const QString homeTitle = shellName + QStringLiteral(" ~");
    // Tested before the root, so an account whose home is "/" gets the home title there.
    if (full == homeDir)
        return homeTitle;
    if (full == u"/")
        return full;
    const QString last = full.mid(full.lastIndexOf(u'/') + 1);
    return last.isEmpty() ? homeTitle : last;
}

} // namespace TabTitle
