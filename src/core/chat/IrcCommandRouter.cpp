/*
 * Sorts a typed chat line into a channel message, a NickServ payload, literal text with a leading
 * slash, or a refusal with its reason. route() judges an upper-case match form, in which invisible
 * characters, full-width letters and odd separators no longer hide a command, but builds what is
 * sent from the typed text. Slash commands go on to routeSlash() and routeMsg(); other lines pass
 * checks that expect upper-case text and stop what is shaped like a credential. No state is kept
 * between calls.
 */
#include "core/chat/IrcCommandRouter.h"

#include "core/base/Graphemes.h"
#include "core/chat/IrcRedaction.h"

namespace IrcCommandRouter {

namespace {

using IrcRedaction::isNickServName;

bool isFormat(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

bool isLineSeparator(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Line || category == QChar::Separator_Paragraph || c == 0x85;
}

bool isMatchSeparator(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph || c == u'\t' || c == u'\n' || c == u'\r' || c == u',' || c == u':' ||
           c == 0x85 || c == 0xA0 || c == 0x3000;
}

QString fromScalars(const QList<char32_t>& scalars)
{
    return QString::fromUcs4(scalars.constData(), scalars.size());
}

QString withoutFormat(const QString& text)
{
    QList<char32_t> kept;
    for (const uint c : text.toUcs4())
        if (!isFormat(c))
            kept << c;
    return fromScalars(kept);
}

QString withoutLeadingFormat(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype first = 0;
    while (first < scalars.size() && isFormat(scalars[first]))
        ++first;
    QList<char32_t> kept(scalars.begin() + first, scalars.end());
    return fromScalars(kept);
}

// Prefix tests and cuts count user-perceived characters: "/" with a combining mark on it is not "/".
bool hasPrefix(const QString& text, QStringView prefix)
{
    if (!text.startsWith(prefix))
        return false;
    return Graphemes::isBoundary(text, prefix.size());
}

QString dropCharacters(const QString& text, qsizetype count)
{
    if (Graphemes::count(text) < count)
        return {};
    return text.mid(Graphemes::prefix(text, count).size());
}

// Splits at single spaces with empty pieces dropped; once `maxSplits` pieces are taken, everything after
// the space that ended the last one is the final piece.
QStringList splitSpaces(const QString& text, int maxSplits)
{
    // With one split, "a  b" (two spaces) gives "a" and " b": once the last split is taken,
    // further spaces belong to the rest and are kept.
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u' ')
            continue;
        const bool took = i > start;
        if (took)
            pieces << text.mid(start, i - start);
        start = i + 1;
        if (took && pieces.size() == maxSplits)
            break;
    }
    if (start < text.size())
        pieces << text.mid(start);
    return pieces;
}

QStringList words(const QString& upper)
{
    return upper.split(u' ', Qt::SkipEmptyParts);
}

QString piece(const QStringList& pieces, qsizetype i)
{
    return i < pieces.size() ? pieces[i] : QString();
}

QString withOptionalRest(const QString& head, const QStringList& pieces)
{
    const QString rest = piece(pieces, 2);
    return rest.isEmpty() ? head : head + u' ' + rest;
}

QString withoutLeading(QString text, QStringView characters)
{
    qsizetype n = 0;
    while (n < text.size() && characters.contains(text[n]))
        ++n;
    return text.mid(n);
}

IrcRoutedInput routeMsg(const QStringList& up, const QStringList& op)
{
    if (op.size() < 2)
        return IrcRoutedInput::blocked(msgUsage);
    // A comma list with a channel after the comma, such as NickServ,#help, is refused here, while
    // NickServ,identify goes on and is taken as glued text.
    if (const qsizetype comma = op[1].indexOf(u','); comma >= 0) {
        const QString after = op[1].mid(comma + 1).trimmed();
        if (after.startsWith(u'#') || after.startsWith(u'&'))
            return IrcRoutedInput::blocked(msgChannelListReason);
    }
    const MsgTarget target = parseMsgTarget(op[1]);
    // This target comes from the match form, so a name written with full-width letters is still
    // recognised as NickServ.
    const QString upperTarget = up.size() >= 2 ? parseMsgTarget(up[1]).target : target.target;
    if (!isNickServName(target.target) && !isNickServName(upperTarget))
        return IrcRoutedInput::blocked(msgNotNickServReason);
    if (target.glued)
        return IrcRoutedInput::nickServ(normalizeNickServPayload(withOptionalRest(*target.glued, op)));
    if (op.size() == 2)
        return IrcRoutedInput::blocked(msgNickServUsage);
    QString payload = op[2];
    if (payload.startsWith(u':'))
        payload.remove(0, 1);
    return IrcRoutedInput::nickServ(normalizeNickServPayload(payload));
}

} // namespace

QString unknownCommandReason(const QString& verb)
{
    return QStringLiteral("Unknown command /") + verb.toLower() +
           QStringLiteral(" — not sent to the channel. Use // to send a leading slash.");
}

// Full-width letters and digits lie 0xFEE0 above their ASCII twins: U+FF21 minus 0xFEE0 is 0x41,
// the letter A. Other characters pass unchanged, except format characters, which are dropped.
QString foldLookalikes(const QString& text)
{
    QList<char32_t> folded;
    for (const uint c : text.toUcs4()) {
        if (isFormat(c))
            continue;
        if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xFF10 && c <= 0xFF19))
            folded << char32_t(c - 0xFEE0);
        else
            folded << char32_t(c);
    }
    return fromScalars(folded);
}

// A run of separators becomes one space and none is left at either end: ",/msg,: NickServ:"
// becomes "/msg NickServ". Folding comes first, so an invisible character inside a run cannot
// break it in two.
QString matchForm(const QString& text)
{
    QList<char32_t> form;
    bool inSeparators = false;
    for (const uint c : foldLookalikes(text).toUcs4()) {
        if (isMatchSeparator(c)) {
            if (!inSeparators && !form.isEmpty())
                form << u' ';
            inSeparators = true;
            continue;
        }
        inSeparators = false;
        form << char32_t(c);
    }
    while (!form.isEmpty() && form.last() == u' ')
        form.removeLast();
    return fromScalars(form);
}

QString stripLineSeparators(const QString& text)
{
    QList<char32_t> out;
    for (const uint c : text.toUcs4())
        out << (isLineSeparator(c) ? char32_t(u' ') : char32_t(c));
    return fromScalars(out);
}

// Length is counted in user-perceived characters. HUNTER2 has seven but holds a digit, so it
// counts as a secret; PLEASE, six letters, does not.
bool looksLikeSecretToken(const QString& token)
{
    if (Graphemes::count(token) >= 8)
        return true;
    for (const uint c : token.toUcs4()) {
        const QChar::Category category = QChar::category(char32_t(c));
        const bool letterOrMark = (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
                                  (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing);
        if (!letterOrMark)
            return true;
    }
    return false;
}

IrcRoutedInput route(const QString& input)
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return IrcRoutedInput::channelMessage(QString());
    // Recognised from the text that would be sent: a line tab or form feed at either end is trimmed away
    // from what goes out, so it must not hide a command or a password from the checks either.
    const QString form = matchForm(trimmed);
    const QString upper = form.toUpper();

    // Tested before the single slash, which would match too. //shrug goes out as /shrug; a
    // zero-width space between the slashes is dropped for the second try; if something else
    // precedes them, such as a comma, the whole text goes out.
    if (hasPrefix(form, u"//")) {
        if (hasPrefix(trimmed, u"//"))
            return IrcRoutedInput::literalSlash(u'/' + dropCharacters(trimmed, 2));
        const QString visible = withoutFormat(trimmed);
        if (hasPrefix(visible, u"//"))
            return IrcRoutedInput::literalSlash(u'/' + dropCharacters(visible, 2));
        return IrcRoutedInput::literalSlash(trimmed);
    }
    if (hasPrefix(form, u"/"))
        return routeSlash(form, upper, trimmed);

    // The space in the second test lets longer words through: IDENTIFYING A BIRD is chat.
    if (upper == u"IDENTIFY" || upper.startsWith(u"IDENTIFY "))
        return IrcRoutedInput::blocked(bareIdentifyReason);
    if (isForgottenSlashNickServ(upper))
        return IrcRoutedInput::blocked(nickServHint);
    if (isRawNickServInject(upper) || isCredentialShapedPass(upper) || isCredentialShapedOper(upper) ||
        isCredentialShapedLogin(upper) || isCredentialShapedAuthenticate(upper))
        return IrcRoutedInput::blocked(rawCredentialReason);
    if (isSetPasswordOneToken(upper))
        return IrcRoutedInput::blocked(nickServHint);
    // The typed text goes out, not the match form, so commas, colons and full-width letters
    // survive.
    return IrcRoutedInput::channelMessage(stripLineSeparators(trimmed));
}

// The caller has made sure that the match form starts with a slash. `up` recognises the command;
// the payload has to come from `op`, since upper-casing would spoil a password.
IrcRoutedInput routeSlash(const QString& match, const QString& upper, const QString& original)
{
    Q_UNUSED(match); // `upper` is its upper-case form
    QString o = withoutLeadingFormat(original);
    if (hasPrefix(o, u"/"))
        o = dropCharacters(o, 1);
    const QStringList up = splitSpaces(dropCharacters(upper, 1), 2);
    const QStringList op = splitSpaces(IrcRedaction::normalize(o), 2);
    if (up.isEmpty())
        return IrcRoutedInput::blocked(emptyCommandReason);

    const QString& verb = up[0];
    if (verb == u"QUOTE" || verb == u"RAW")
        return IrcRoutedInput::blocked(quoteReason);
    if (verb == u"OPER")
        return IrcRoutedInput::blocked(operReason);
    if (verb == u"NS" || verb == u"NICKSERV") {
        if (op.size() < 2)
            return IrcRoutedInput::blocked(nsUsage);
        return IrcRoutedInput::nickServ(normalizeNickServPayload(withOptionalRest(op[1], op)));
    }
    if (verb == u"MSG" || verb == u"PRIVMSG")
        return routeMsg(up, op);
    return IrcRoutedInput::blocked(unknownCommandReason(verb));
}

// The part after an @ is searched first, so that a server name is cut off too: in
// NickServ@services:identify the @ is at 8 and the colon at 17, giving the target NickServ and the
// glued text identify. Without a separator the whole field is the target.
MsgTarget parseMsgTarget(const QString& field)
{
    const QString f = field.startsWith(u':') ? field.mid(1) : field;
    MsgTarget result;
    auto firstGlue = [](const QString& text, qsizetype from) {
        const qsizetype colon = text.indexOf(u':', from);
        const qsizetype comma = text.indexOf(u',', from);
        if (colon < 0)
            return comma;
        return comma < 0 ? colon : std::min(colon, comma);
    };
    const qsizetype at = f.indexOf(u'@');
    std::optional<QString> glued;
    if (const qsizetype glue = at >= 0 ? firstGlue(f, at + 1) : -1; glue >= 0) {
        result.target = f.left(at);
        glued = f.mid(glue + 1);
    } else if (const qsizetype plain = firstGlue(f, 0); plain >= 0) {
        result.target = f.left(plain);
        glued = f.mid(plain + 1);
    } else {
        result.target = f;
    }
    if (glued) {
        *glued = withoutLeading(*glued, u":,");
        // "NickServ:" with nothing behind the colon leaves `glued` unset, so routeMsg() takes the
        // payload from the next word.
        if (!glued->isEmpty())
            result.glued = glued;
    }
    return result;
}

// Only a listed verb is upper-cased; the words after it keep their case and spacing. Text that
// starts with another word comes back as typed, less its leading colons.
QString normalizeNickServPayload(const QString& payload)
{
    const QString stripped = withoutLeading(payload, u":");
    const QStringList parts = splitSpaces(stripped, 1);
    if (parts.isEmpty())
        return stripped;
    const QString verb = parts[0].toUpper();
    if (!IrcRedaction::nickServSecretVerbs().contains(verb) && !IrcRedaction::nickServPublicVerbs().contains(verb))
        return stripped;
    const QString rest = piece(parts, 1);
    return rest.isEmpty() ? verb : verb + u' ' + rest;
}

bool isForgottenSlashNickServ(const QString& upper)
{
    const QStringList w = words(upper);
    if (w.isEmpty())
        return false;
    // The name counts only with a secret verb right after it, so talk about the service stays
    // chat.
    if (w[0] == u"NS" || w[0] == u"NICKSERV")
        return w.size() >= 2 && IrcRedaction::nickServSecretVerbs().contains(w[1]);
    if (w.size() >= 3 && (w[0] == u"MSG" || w[0] == u"PRIVMSG" || w[0] == u"NOTICE") && isNickServName(w[1])) {
        // A single word after the name may be a bare password: MSG NICKSERV HUNTER2 is caught
        // without any verb.
        if (w.size() == 3 && looksLikeSecretToken(w[2]))
            return true;
        QString verb = withoutLeading(w[2], u":,");
        if (const qsizetype colon = verb.indexOf(u':'); colon >= 0)
            verb.truncate(colon);
        if (const qsizetype comma = verb.indexOf(u','); comma >= 0)
            verb.truncate(comma);
        return IrcRedaction::nickServSecretVerbs().contains(verb);
    }
    return false;
}

// Stricter than the check above: with these two words the name alone is enough, whatever follows
// it.
bool isRawNickServInject(const QString& upper)
{
    const QStringList w = words(upper);
    return w.size() >= 2 && (w[0] == u"PRIVMSG" || w[0] == u"NOTICE") && isNickServName(w[1]);
}

// Exactly two words: PASS SECRET matches, PASS THE SALT does not.
bool isCredentialShapedPass(const QString& upper)
{
    const QStringList w = words(upper);
    return w.size() == 2 && w[0] == u"PASS";
}

// Three words, as in OPER BOB SECRET; a question mark at the end, as in OPER IS WHO?, lets the
// line through.
bool isCredentialShapedOper(const QString& upper)
{
    const QStringList w = words(upper);
    return w.size() == 3 && w[0] == u"OPER" && !w[2].endsWith(u'?');
}

bool isCredentialShapedLogin(const QString& upper)
{
    const QStringList w = words(upper);
    return w.size() == 2 && w[0] == u"LOGIN" && looksLikeSecretToken(w[1]);
}

// The word alone already counts, and so does a second word that starts with + or looks like a
// secret; three or more words do not.
bool isCredentialShapedAuthenticate(const QString& upper)
{
    const QStringList w = words(upper);
    if (w.isEmpty() || w[0] != u"AUTHENTICATE")
        return false;
    return w.size() == 1 || (w.size() == 2 && (w[1].startsWith(u'+') || looksLikeSecretToken(w[1])));
}

// Only the three-word form counts, so a longer sentence that begins with SET PASSWORD does not
// match.
bool isSetPasswordOneToken(const QString& upper)
{
    const QStringList w = words(upper);
    return w.size() == 3 && w[0] == u"SET" && w[1] == u"PASSWORD";
}

} // namespace IrcCommandRouter
