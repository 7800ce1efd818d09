/*
 * Builds the intro as a list of timed text pieces with terminal escape sequences inside, and
 * decides what name may be printed in it. A name goes through displayName, which filters it, and
 * then into script, which places it in the header and the closing banner. The line builders insert
 * the name as given, so filtering must come first. Nothing here waits or prints: a player takes
 * the steps in order and honours their delays.
 */
#include "core/term/JackInIntro.h"

#include "core/base/Graphemes.h"

namespace JackInIntro {

namespace {

const QString esc = QStringLiteral("\x1b");
const QString crlf = QStringLiteral("\r\n");

QString sgr(const char* codes)
{
    return esc + u'[' + QString::fromLatin1(codes) + u'm';
}

// Bounds how many combining marks can be stacked on one visible character.
constexpr qsizetype maxScalarsPerCharacter = 8;

bool isWhitespace(const QList<uint>& scalars)
{
    // Needs a non-empty list, which sanitizeHandle ensures before calling.
    return QChar::isSpace(scalars.first());
}

// One such scalar rejects the whole character, so an emoji sequence held together by zero-width
// joiners is dropped entirely, not broken into parts.
bool holdsUnprintable(const QList<uint>& scalars)
{
    for (const uint scalar : scalars) {
        switch (QChar::category(scalar)) {
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString padded(const QString& host)
{
    // Padding makes the addresses start in one column; a longer host is kept whole and would push
    // its address to the right.
    return host.size() < hopHostWidth ? host.leftJustified(hopHostWidth, u' ') : host;
}

} // namespace

const std::array<Hop, 4>& hops()
{
    static const std::array<Hop, 4> table{{
        {QStringLiteral("edge.quorterm"), QStringLiteral("192.0.2.17"), 12},
        {QStringLiteral("relay.quorterm"), QStringLiteral("198.51.100.42"), 23},
        {QStringLiteral("mesh.quorterm"), QStringLiteral("203.0.113.9"), 31},
        {QStringLiteral("vault.quorterm"), QStringLiteral("203.0.113.77"), 9},
    }};
    return table;
}

std::optional<QString> sanitizeHandle(const std::optional<QString>& handle)
{
    if (!handle)
        return std::nullopt;
    QString out;
    qsizetype kept = 0;
    bool lastWasSpace = false;
    for (const QString& character : Graphemes::split(*handle)) {
        // Counts visible characters, inner spaces included, not UTF-16 units, so the string's size
        // may exceed the limit.
        if (kept >= maxHandleLength)
            break;
        const QList<uint> scalars = character.toUcs4();
        if (scalars.isEmpty() || scalars.size() > maxScalarsPerCharacter)
            continue;
        // Must come before the unprintable test: tab and line feed are control characters and
        // would vanish there, turning "a\tb" into "ab" when "a b" is wanted.
        if (isWhitespace(scalars)) {
            if (kept == 0 || lastWasSpace)
                continue;
            out += u' ';
            lastWasSpace = true;
            ++kept;
            continue;
        }
        if (holdsUnprintable(scalars))
            continue;
        out += character;
        lastWasSpace = false;
        ++kept;
    }
    // At most one space can be left at the end, either from the input or because the limit was
    // reached right after it.
    while (out.endsWith(u' '))
        out.chop(1);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString displayName(const std::optional<QString>& handle, const std::optional<QString>& loginName)
{
    if (auto name = sanitizeHandle(handle))
        return *name;
    // The login name passes the same filter, since it too ends up in the terminal.
    if (auto name = sanitizeHandle(loginName))
        return *name;
    return fallbackName;
}

QString headerLine(const QString& name)
{
    return sgr("95") + sgr("1") + QStringLiteral(">> JACK-IN SEQUENCE // DECK:") + name + QStringLiteral(" -> NODE:") +
           nodeLabel + sgr("0") + crlf;
}

QString accessGrantedLine(const QString& name)
{
    // The last sequence shows the cursor again, which the script's first step hides.
    // JackInPlayer::skip prints this text too, so a shortened intro also gets its cursor back.
    return crlf + sgr("92") + sgr("1") + QStringLiteral("  \u2588\u2588 ACCESS GRANTED \u2588\u2588") + sgr("0") +
           QStringLiteral("  ") + sgr("95") + QStringLiteral("welcome back, ") + name + sgr("0") + crlf + crlf + esc +
           QStringLiteral("[?25h");
}

QList<Step> script(const QString& name)
{
    QList<Step> steps;
    steps.append({0, esc + QStringLiteral("[?25l") + headerLine(name)});
    for (const Hop& hop : hops()) {
        const QString host = padded(hop.host);
        const QString via = host + u' ' + sgr("2") + u'(' + hop.ip + u')' + sgr("0");
        // A pending "[..]" line, overwritten in place by the "[OK]" line with the hop's latency.
        steps.append({0.15, sgr("96") + QStringLiteral("  [..] routing via ") + via});
        // The carriage return is needed because erasing a line does not move the cursor.
        steps.append({0.3, u'\r' + esc + QStringLiteral("[2K") + sgr("92") + QStringLiteral("  [OK]") + sgr("0") +
                               sgr("96") + QStringLiteral(" routing via ") + via + QStringLiteral("  ") + sgr("92") +
                               QString::number(hop.ms) + QStringLiteral("ms") + sgr("0") + crlf});
    }
    steps.append({0.15, sgr("93") + QStringLiteral("  ICE handshake  ")});
    for (int i = 0; i < barSegments; ++i)
        steps.append({0.035, QStringLiteral("\u25AE")});
    steps.append({0.1, u' ' + sgr("92") + QStringLiteral("100%") + sgr("0") + crlf});
    steps.append({0.2, sgr("96") + QStringLiteral("  session key ........ ") + sgr("92") +
                           QStringLiteral("0x5D9E-B4Q7-RX2K") + sgr("0") + crlf});
    steps.append({0.25, accessGrantedLine(name)});
    return steps;
}

double totalDuration(const QList<Step>& steps)
{
    // For the script above: four hops at 0.45 s, then 0.15, sixteen times 0.035, 0.1, 0.2 and
    // 0.25, about 3.06 s.
    double total = 0;
    for (const Step& step : steps)
        total += step.delay;
    return total;
}

bool swallowsKey(bool hasCommandModifier, const std::optional<QString>& charactersIgnoringModifiers)
{
    if (!hasCommandModifier)
        return true;
    // Lower-casing is needed as Shift, part of the chord, may deliver "V". A chord without
    // characters goes through.
    return charactersIgnoringModifiers && charactersIgnoringModifiers->toLower() == QStringLiteral("v");
}

} // namespace JackInIntro
