#pragma once
// What a line typed into the channel box becomes. No raw IRC command ever goes through: the only commands
// are /ns, /nickserv, /msg and /privmsg (the last two to NickServ only), they are recognised even when typed
// with look-alike characters, and text shaped like a password is refused rather than said in the channel.
#include <QString>
#include <QStringList>
#include <optional>

struct IrcRoutedInput {
    enum class Kind {
        channelMessage, // for the active channel; empty when nothing was typed
        nickServ,       // the payload of a message to NickServ
        blocked,        // nothing is sent; the text is the reason shown to the user
        literalSlash,   // for the active channel, beginning with "/" (the user typed "//")
    };
    Kind kind = Kind::channelMessage;
    QString text;

    bool operator==(const IrcRoutedInput&) const = default;

    static IrcRoutedInput channelMessage(const QString& text) { return {Kind::channelMessage, text}; }
    static IrcRoutedInput nickServ(const QString& payload) { return {Kind::nickServ, payload}; }
    static IrcRoutedInput blocked(const QString& reason) { return {Kind::blocked, reason}; }
    static IrcRoutedInput literalSlash(const QString& text) { return {Kind::literalSlash, text}; }
};

namespace IrcCommandRouter {

inline const QString nickServHint = QStringLiteral("Not sent — type /ns identify <password> or /msg NickServ "
                                                   "IDENTIFY <password> (or Settings › password).");
inline const QString bareIdentifyReason =
    QStringLiteral("Not sent — type /ns identify <password> or /msg NickServ IDENTIFY <password> (or Settings › "
                   "password). Bare IDENTIFY is not sent to the channel.");
inline const QString rawCredentialReason =
    QStringLiteral("Not sent — raw IRC credential commands are blocked. Use /ns identify <password> or /msg "
                   "NickServ IDENTIFY <password>.");
inline const QString emptyCommandReason = QStringLiteral("Empty command.");
inline const QString quoteReason =
    QStringLiteral("Blocked: /quote and /raw are not allowed (prevents PASS injection).");
inline const QString operReason = QStringLiteral("Blocked: /oper is not supported from the channel box.");
inline const QString nsUsage = QStringLiteral("Usage: /ns identify <password>");
inline const QString msgUsage = QStringLiteral("Usage: /msg <nick> <text>");
inline const QString msgChannelListReason =
    QStringLiteral("Not sent — /msg to NickServ,#channel is not supported. Use /msg NickServ … or /ns ….");
inline const QString msgNotNickServReason =
    QStringLiteral("Direct /msg is limited to NickServ in this version. Use the channel box for channel chat.");
inline const QString msgNickServUsage = QStringLiteral("Usage: /msg NickServ identify <password>");
// "Unknown command /<verb> — not sent to the channel. Use // to send a leading slash."
QString unknownCommandReason(const QString& verb);

// The one entry point for the channel box.
IrcRoutedInput route(const QString& input);

// Format characters dropped, full-width letters and digits made ASCII.
QString foldLookalikes(const QString& text);
// Folded, with every run of separators (spaces, line breaks, "," and ":") one space, trimmed. Only for
// recognising commands: what is sent always comes from the typed text.
QString matchForm(const QString& text);

QString stripLineSeparators(const QString& text);
bool looksLikeSecretToken(const QString& token);
IrcRoutedInput routeSlash(const QString& match, const QString& upper, const QString& original);

struct MsgTarget {
    QString target;
    std::optional<QString> glued; // "NickServ:identify" → "identify"
};
MsgTarget parseMsgTarget(const QString& field);
QString normalizeNickServPayload(const QString& payload);

// Shapes of credentials typed without a slash; each takes the upper-cased match form.
bool isForgottenSlashNickServ(const QString& upper);
bool isRawNickServInject(const QString& upper);
bool isCredentialShapedPass(const QString& upper);
bool isCredentialShapedOper(const QString& upper);
bool isCredentialShapedLogin(const QString& upper);
bool isCredentialShapedAuthenticate(const QString& upper);
bool isSetPasswordOneToken(const QString& upper);

} // namespace IrcCommandRouter
