/*
 * Picks the machine name to show by trying several sources in order and cleaning each one before
 * judging it, so a name with nothing left after cleaning falls through to the next. current()
 * gathers the raw names, resolve() passes them through sanitize(), and cached() keeps the first
 * answer, so a later rename shows up only in current().
 */
#include "core/shell/DisplayHostName.h"

#include "core/base/Graphemes.h"
#include "core/shell/LocalCwd.h"
#include "platform/HostNames.h"

namespace DisplayHostName {

namespace {

bool holdsInvisible(const QString& character)
{
    for (const char32_t scalar : character.toUcs4()) {
        switch (QChar::category(scalar)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool isWhitespace(const QString& character)
{
    const QList<uint> scalars = character.toUcs4();
    // The first scalar decides for the whole character.
    return !scalars.isEmpty() && QChar::isSpace(scalars.first());
}

} // namespace

std::optional<QString> sanitize(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    QString kept;
    qsizetype count = 0;
    bool lastWasSpace = true; // so leading whitespace is dropped
    for (const QString& character : Graphemes::split(*name)) {
        // Only kept characters are counted, so dropped ones do not use up the limit.
        if (count == maxLength)
            break;
        if (character.size() == 1 && forbidden.contains(character.front()))
            continue;
        // Has to come before the whitespace test: a tab is both a control character and a space,
        // and the other order would turn it into a space.
        if (holdsInvisible(character))
            continue;
        if (isWhitespace(character)) {
            if (!lastWasSpace) {
                kept += u' ';
                ++count;
            }
            lastWasSpace = true;
            continue;
        }
        kept += character;
        ++count;
        lastWasSpace = false;
    }
    // Trimmed after the cut, so a cut that ends in a space leaves fewer than 40 characters.
    while (kept.endsWith(u' '))
        kept.chop(1);
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

QString shortName(const QString& name)
{
    return name.section(u'.', 0, 0);
}

QString resolve(const std::optional<QString>& computerName, const std::optional<QString>& localHostName,
                const std::optional<QString>& bsdHostName)
{
    if (auto name = sanitize(computerName))
        return *name;
    if (auto name = sanitize(localHostName))
        return *name;
    // A name such as ".local" shortens to the empty text, which sanitize() rejects, so the
    // fallback below applies.
    if (bsdHostName)
        if (auto name = sanitize(shortName(*bsdHostName)))
            return *name;
    return QStringLiteral("localhost");
}

QString current()
{
    const HostNames names = HostNames::fromHostnamed();
    std::optional<QString> localName;
    if (names.staticName)
        localName = shortName(*names.staticName);
    return resolve(names.pretty, localName, LocalCwd::hostName());
}

QString cached()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const QString name = current();
    return name;
}

} // namespace DisplayHostName
