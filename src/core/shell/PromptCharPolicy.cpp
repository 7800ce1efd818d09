#include "core/shell/PromptCharPolicy.h"

#include <QTextBoundaryFinder>

namespace PromptCharPolicy {

namespace {

// A character is judged by every scalar in it: "$" with a combining accent is still a "$" to zsh.
bool isSafeCharacter(QStringView character)
{
    for (const char32_t scalar : character.toUcs4()) {
        if (scalar < 32 || scalar == 127)
            return false;
        if (scalar <= 0xFFFF && forbidden().contains(char16_t(scalar)))
            return false;
        if (QChar::isSpace(scalar))
            return false;
    }
    return true;
}

template <typename Visit> void forEachCharacter(const QString& text, Visit visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start && !visit(QStringView(text).sliced(start, end - start)))
            return;
        start = end;
    }
}

} // namespace

const QSet<char16_t>& forbidden()
{
    static const QSet<char16_t> characters{u'$', u'`', u'\\', u'%'};
    return characters;
}

bool isSafe(const QString& text)
{
    bool safe = true;
    forEachCharacter(text, [&](QStringView character) {
        safe = isSafeCharacter(character);
        return safe;
    });
    return safe;
}

QString sanitize(const QString& text, const QString& fallback)
{
    QString kept;
    qsizetype count = 0;
    forEachCharacter(text, [&](QStringView character) {
        if (isSafeCharacter(character)) {
            kept += character;
            ++count;
        }
        return count < maxLength;
    });
    return kept.isEmpty() ? fallback : kept;
}

} // namespace PromptCharPolicy
