/*
 * Cleans host patterns, matches host names against them and writes them out for the prompt. The
 * typed text stays as it is in the settings; sanitize() runs only when stateFile() builds the
 * file's text. writeStateFile() takes the path from the settings through storedPatterns() and
 * stateFile() to the disk. matches() does no cleaning of its own and takes the patterns as given.
 */
#include "core/shell/HazardPolicy.h"

#include "core/base/Graphemes.h"
#include "core/base/StateFile.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QRegularExpression>

namespace HazardPolicy {

namespace {

bool isAllowed(const QString& character)
{
    return character.size() == 1 && allowed.contains(character.at(0));
}

bool onlyWildcards(const QString& pattern)
{
    for (const QChar ch : pattern) {
        if (ch != u'*' && ch != u'?')
            return false;
    }
    return true;
}

} // namespace

QStringList sanitize(const QString& list)
{
    static const QRegularExpression separators(QStringLiteral("[, \n]"));
    QStringList result;
    for (const QString& item : list.split(separators, Qt::SkipEmptyParts)) {
        QString pattern;
        // A character outside the set vanishes and its neighbours join: "db<tab>prod" is "dbprod".
        for (const QString& character : Graphemes::split(item)) {
            if (isAllowed(character))
                pattern += character;
        }
        // Cut before the tests below, because cutting can leave only wildcards or make two long
        // patterns equal.
        pattern.truncate(maxPatternLength); // all ASCII by now, so units are characters
        if (pattern.isEmpty() || onlyWildcards(pattern) || result.contains(pattern))
            continue;
        result.append(pattern);
        if (result.size() == maxPatterns)
            break;
    }
    return result;
}

bool matches(const QString& host, const QStringList& patterns)
{
    const QStringList text = Graphemes::split(host.toLower());
    for (const QString& pattern : patterns) {
        if (glob(Graphemes::split(pattern.toLower()), text))
            return true;
    }
    return false;
}

// One pass with a single back-tracking point: on a mismatch, the last star takes one more character.
bool glob(const QStringList& pattern, const QStringList& text)
{
    static const QString star = QStringLiteral("*");
    static const QString any = QStringLiteral("?");
    qsizetype p = 0;
    qsizetype t = 0;
    // Position of the last star met in the pattern, -1 while there is none; starText is where the
    // text after that star's run begins.
    qsizetype starAt = -1;
    qsizetype starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == any || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == star) {
            starAt = p;
            starText = t;
            ++p;
        } else if (starAt >= 0) {
            // For "*ab" on "aab", the star first takes nothing and "a" matches, then "b" fails on
            // the second "a". The star now takes the first "a", and matching resumes at p = 1, t =
            // 1 and succeeds.
            p = starAt + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "prod*" matches "prod"; anything else left over is
    // a failure.
    while (p < pattern.size() && pattern[p] == star)
        ++p;
    return p == pattern.size();
}

QString stateFile(bool enabled, const QString& patterns)
{
    // With no usable pattern the second line is still written, but empty.
    return (enabled ? QStringLiteral("on") : QStringLiteral("off")) + u'\n' + sanitize(patterns).join(u',') + u'\n';
}

QString storedPatterns(const Defaults& defaults)
{
    const QVariant patterns = defaults.object(patternsKey);
    // A value of the wrong type counts as unset, so production hosts keep their warning.
    return patterns.typeId() == QMetaType::QString ? patterns.toString() : defaultPatterns;
}

QString stateFile(const Defaults& defaults)
{
    return stateFile(defaults.boolValue(autoKey), storedPatterns(defaults));
}

void writeStateFile(const QString& folder, const Defaults& defaults)
{
    if (!QDir().mkpath(folder))
        return;
    StateFile::replace(QDir(folder).filePath(stateFileName), stateFile(defaults).toUtf8());
}

} // namespace HazardPolicy
