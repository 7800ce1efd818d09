#include "core/shell/PromptCharPolicy.h"

#include "core/base/Graphemes.h"

namespace PromptCharPolicy {

namespace {

// A character is judged by every scalar in it: "$" with a combining accent is still a "$" to zsh.
bool isSafeCharacter(QStringView character)
{
    for (const char32_t scalar : character.toUcs4()) {
        // C1 controls too: a terminal that reads U+009B as CSI would run the rest of the prompt.
        if (scalar < 32 || scalar == 127 || (scalar >= 0x80 && scalar <= 0x9F))
            return false;
        if (scalar <= 0xFFFF && forbidden().contains(char16_t(scalar)))
            return false;
        if (QChar::isSpace(scalar))
            return false;
    }
    return true;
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
    for (const QString& character : Graphemes::split(text)) {
        safe = isSafeCharacter(character);
        if (!safe)
            break;
    }
    return safe;
}

QString sanitize(const QString& text, const QString& fallback)
{
    QString kept;
    qsizetype count = 0;
    for (const QString& character : Graphemes::split(text)) {
        if (isSafeCharacter(character)) {
            kept += character;
            ++count;
        }
        if (count >= maxLength)
            break;
    }
    return kept.isEmpty() ? fallback : kept;
}

} // namespace PromptCharPolicy
