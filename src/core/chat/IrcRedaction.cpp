/*
 * Decides whether an IRC line carries a credential and strips from other text what must not reach
 * the screen. redact() joins the two halves: isSensitive() normalises and parses the line, looks
 * at its command, then at the target and first word of a message, and the line comes back as the
 * mask or through sanitizeForDisplay(). Nothing is kept between calls except constant verb sets,
 * so calls may come in any order. Verbs are compared exactly, which is why the text is upper-cased
 * before the lookups.
 */
#include "core/chat/IrcRedaction.h"

#include "core/base/OutsideText.h"
#include "core/chat/IrcCommandRouter.h"
#include "core/chat/IrcParser.h"

namespace IrcRedaction {

namespace {

const QSet<QString>& secretCommands()
{
    static const QSet<QString> verbs{"PASS", "OPER", "AUTHENTICATE"};
    return verbs;
}

bool isFormattingCode(char32_t c)
{
    return c == 0x02 || c == 0x0F || c == 0x16 || c == 0x1D || c == 0x1F;
}

bool isHiddenMark(char32_t c)
{
    // Direction embeddings, overrides and isolates, then zero-width characters and the byte order
    // mark: none has a glyph of its own, yet they can reorder or split what a reader sees.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C ||
           (c >= 0x200B && c <= 0x200F) || c == 0xFEFF;
}

bool isAsciiDigit(char32_t c)
{
    return c >= u'0' && c <= u'9';
}

QString firstWord(const QString& text)
{
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.left(space);
}

} // namespace

const QSet<QString>& nickServSecretVerbs()
{
    static const QSet<QString> verbs{"IDENTIFY", "ID",     "SIDENTIFY", "REGISTER", "GHOST",   "RECOVER",
                                     "RELEASE",  "LOGOUT", "LOGIN",     "SET",      "SETPASS", "GROUP",
                                     "UNGROUP",  "DROP",   "CONFIRM",   "REGAIN",   "VERIFY"};
    return verbs;
}

const QSet<QString>& nickServPublicVerbs()
{
    static const QSet<QString> verbs{"HELP", "INFO", "STATUS", "LIST", "ACCESS"};
    return verbs;
}

QString normalize(const QString& text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        // Every white space character is in the BMP, so one UTF-16 unit decides.
        if (c.isSpace()) {
            // A space is owed only once a word stands before it, and written only when another
            // word follows: "  a \t b " becomes "a b".
            pendingSpace = !collapsed.isEmpty();
            continue;
        }
        if (pendingSpace)
            collapsed += u' ';
        pendingSpace = false;
        collapsed += c;
    }
    return collapsed;
}

bool isNickServName(const QString& name)
{
    QString rest = name.startsWith(u':') ? name.mid(1) : name;
    // ":NickServ@host" has lost its colon by now and loses the host here, leaving a name that
    // matches.
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0)
        rest.truncate(at);
    if (const qsizetype comma = rest.indexOf(u','); comma >= 0)
        rest.truncate(comma);
    return rest.compare(u"NickServ", Qt::CaseInsensitive) == 0 || rest.compare(u"NS", Qt::CaseInsensitive) == 0;
}

bool nickServSecretVerb(const QString& text)
{
    for (const QString& verb : nickServSecretVerbs()) {
        // The character after the verb decides: "ID X" matches ID, while "IDEA" does not.
        if (text == verb || (text.startsWith(verb) && text.size() > verb.size() && text[verb.size()] == u' '))
            return true;
    }
    return false;
}

bool isSensitive(const QString& line)
{
    const QString n = normalize(line);
    if (const auto parsed = IrcParser::parse(n)) {
        if (secretCommands().contains(parsed->command))
            return true;
        if (parsed->command == u"PRIVMSG" || parsed->command == u"NOTICE") {
            const QString target = parsed->params.isEmpty() ? QString() : parsed->params.first();
            const QString text = normalize(parsed->trailing().value_or(QString())).toUpper();
            // Toward NickServ the short public list decides, so an unknown verb or an empty text
            // counts as secret.
            if (isNickServName(target))
                return !nickServPublicVerbs().contains(firstWord(text));
            // For any other target only a known secret verb at the start counts, which catches a
            // NickServ command sent to a channel.
            if (nickServSecretVerb(text))
                return true;
        }
    }
    // Covers lines that did not parse and bare commands without PRIVMSG, such as "identify x".
    const QString u = n.toUpper();
    return u.startsWith(u"PASS ") || u.startsWith(u"OPER ") || u.startsWith(u"AUTHENTICATE ") || nickServSecretVerb(u);
}

QString redact(const QString& line)
{
    return isSensitive(line) ? mask : sanitizeForDisplay(line);
}

QString sanitizeForDisplay(const QString& text)
{
    // An escape sequence goes whole: dropping its ESC alone would leave "[31m" on the screen.
    const QList<uint> scalars = OutsideText::withoutEscapes(text).toUcs4();
    QList<char32_t> kept;
    kept.reserve(scalars.size());
    for (qsizetype i = 0; i < scalars.size(); ++i) {
        const char32_t c = scalars[i];
        if (c == 0x03) {
            // A colour code: up to two digits, then an optional comma with up to two more.
            qsizetype j = i + 1;
            for (int n = 0; n < 2 && j < scalars.size() && isAsciiDigit(scalars[j]); ++n)
                ++j;
            if (j < scalars.size() && scalars[j] == u',') {
                ++j;
                for (int n = 0; n < 2 && j < scalars.size() && isAsciiDigit(scalars[j]); ++n)
                    ++j;
            }
            // After a colour code 04,12 in front of "hi", j stands on the "h"; the loop's own ++i
            // lands there.
            i = j - 1;
            continue;
        }
        // Tab is the one control character kept; CR and LF are dropped too.
        if (isFormattingCode(c) || (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F) || isHiddenMark(c))
            continue;
        kept << c;
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

bool isChannelSecretAttempt(const QString& text)
{
    const IrcRoutedInput routed = IrcCommandRouter::route(text);
    return routed.kind == IrcRoutedInput::Kind::nickServ || routed.kind == IrcRoutedInput::Kind::blocked;
}

} // namespace IrcRedaction
