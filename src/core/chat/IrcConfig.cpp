/*
 * Turns a slot's free-form text settings into a usable connection configuration and derives the
 * names that depend on it. resolve() sends each setting through its own cleaner or flag reader,
 * and one that is missing or unusable ends up as a default. The TLS flag has to be read before the
 * port, because it picks which default port applies. Host and nick are filtered by whole grapheme
 * clusters, channel names by single code points. The keyring account name is built with the same
 * host and nick cleaners, so a change to them also affects where passwords are looked up.
 */
#include "core/chat/IrcConfig.h"

#include "core/base/Graphemes.h"

#include <optional>

namespace {

// These limits count grapheme clusters, not bytes or UTF-16 units, so a letter with combining
// marks uses up one place.
constexpr qsizetype kMaxHostCharacters = 253;
constexpr qsizetype kMaxNickCharacters = 16;
constexpr qsizetype kMaxChannelCharacters = 50;

// The cluster must not be empty, since its first unit is read without a check. A surrogate pair is
// joined first, so that a character outside the BMP is judged as itself and not by half of its
// encoding.
char32_t firstScalar(QStringView cluster)
{
    if (cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
        return QChar::surrogateToUcs4(cluster[0], cluster[1]);
    return cluster[0].unicode();
}

// Calls `keep` with each grapheme cluster; the clusters it accepts make the result.
template <typename Keep> QString filterClusters(const QString& text, Keep keep)
{
    QString kept;
    for (const QString& cluster : Graphemes::split(text)) {
        if (keep(QStringView(cluster)))
            kept += cluster;
    }
    return kept;
}

// Takes plain ASCII digits after at most one "+", so "+6697" gives 6697. Nothing is trimmed: a
// blank anywhere makes the whole text invalid. Zero parses here and is turned down by resolve().
std::optional<std::uint16_t> parsePort(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    unsigned value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checking after every digit means the next step multiplies at most 65535, so the value
        // peaks at 655359 and cannot overflow however long the text is.
        if (value > 65535)
            return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

QString flagText(const QString& text)
{
    return trimmedBlanks(text).toLower();
}

} // namespace

QString IrcConfig::identity() const
{
    // Host and nick are lower-cased so that a change of case alone keeps the identity, as in
    // "irc.libera.chat|6697|quorterm". The channels are left out, so editing them keeps it too.
    return host.toLower() + u'|' + QString::number(port) + u'|' + nick.toLower();
}

IrcConfig IrcConfig::resolve(const WidgetConfig& config)
{
    IrcConfig resolved;
    resolved.tls = tlsEnabled(config.value(tlsKey, QStringLiteral("on")));
    resolved.host = sanitizeHost(config.value(hostKey, defaultHost));
    resolved.nick = sanitizeNick(config.value(nickKey, defaultNick));
    resolved.channels = parseChannels(config.value(channelsKey, defaultChannels));
    resolved.allowPlainPass = boolFlag(config.value(allowPlainPassKey, QStringLiteral("off")));
    const auto port = parsePort(config.value(portKey));
    // A missing, malformed or zero port falls back to 6697 with TLS and 6667 without.
    resolved.port = port && *port != 0 ? *port : (resolved.tls ? defaultPortTLS : defaultPortPlain);
    return resolved;
}

bool IrcConfig::tlsEnabled(const QString& text)
{
    const QString flag = flagText(text);
    // An empty or unknown word such as "maybe" leaves TLS on here, while boolFlag() reads the same
    // word as off.
    return !(flag == u"off" || flag == u"0" || flag == u"false" || flag == u"no");
}

bool IrcConfig::boolFlag(const QString& text)
{
    const QString flag = flagText(text);
    return flag == u"on" || flag == u"1" || flag == u"true" || flag == u"yes";
}

QString IrcConfig::sanitizeHost(const QString& text)
{
    // The cut comes before the removals, so a host can end up shorter than 253.
    const QString cut = Graphemes::prefix(text.trimmed(), kMaxHostCharacters);
    // A cluster is judged by its first code point, so a CR LF pair that forms one cluster goes as
    // a whole.
    const QString host = filterClusters(cut, [](QStringView cluster) {
        const char32_t first = firstScalar(cluster);
        return !(first == 0x0A || first == 0x0B || first == 0x0C || first == 0x0D || first == 0x85 || first == 0x2028 ||
                 first == 0x2029 || first == 0);
    });
    QString withoutNul = host;
    // The filter above sees only the start of each cluster; this pass also removes a NUL further
    // inside one.
    withoutNul.remove(QChar(u'\0'));
    return withoutNul.isEmpty() ? defaultHost : withoutNul;
}

QString IrcConfig::sanitizeNick(const QString& text)
{
    // The cut to 16 comes before the filter, so dropped characters still use up places: 16 typed
    // with two spaces among them leave 14.
    const QString cut = Graphemes::prefix(text.trimmed(), kMaxNickCharacters);
    const QString nick = filterClusters(cut, [](QStringView cluster) {
        const char32_t first = firstScalar(cluster);
        if (QChar::isLetter(first) || QChar::isNumber(first))
            return true;
        // Punctuation must stand alone in its cluster, so "_" with a combining mark is dropped,
        // whereas a letter keeps its accents.
        return cluster.size() == 1 && QStringView(u"-_[]\\`^{}|").contains(cluster[0]);
    });
    return nick.isEmpty() ? defaultNick : nick;
}

QString IrcConfig::sanitizeChannelName(const QString& name)
{
    QString cleaned;
    const QList<uint> scalars = name.toUcs4();
    for (const uint scalar : scalars) {
        const QChar::Category category = QChar::category(char32_t(scalar));
        if (scalar == 0x0D || scalar == 0x0A || scalar == 0 || scalar == 0x07 || scalar == u',' || scalar == u' ' ||
            category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        cleaned += QString::fromUcs4(reinterpret_cast<const char32_t*>(&scalar), 1);
    }
    // Unlike host and nick, the cut comes after the removals, so only kept characters count
    // towards the 50; the leading "#" or "&" is one of them.
    cleaned = Graphemes::prefix(cleaned, kMaxChannelCharacters);
    // A bare "#" is rejected: at least one more character must follow the sign.
    if (!(cleaned.startsWith(u'#') || cleaned.startsWith(u'&')) || Graphemes::count(cleaned) < 2)
        return {};
    return cleaned;
}

QStringList IrcConfig::parseChannels(const QString& text)
{
    // Every white-space character (next line U+0085 among them) is in the BMP, so one UTF-16 unit decides.
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (c == u',' || c.isSpace()) {
            if (!piece.isEmpty())
                pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces << piece;

    QStringList channels;
    QStringList taken; // lower case
    for (const QString& piece : pieces) {
        QString name = trimmedBlanks(piece);
        if (name.isEmpty())
            continue;
        if (!(name.startsWith(u'#') || name.startsWith(u'&')))
            name.prepend(u'#');
        name = sanitizeChannelName(name);
        // Duplicates are compared in lower case and the first spelling wins, so "#Qt,#qt" gives
        // just "#Qt".
        if (name.isEmpty() || taken.contains(name.toLower()))
            continue;
        channels << name;
        taken << name.toLower();
        // Only accepted names count towards the limit; rejected and repeated ones take no place.
        if (channels.size() == maxChannels)
            break;
    }
    // Keeps the list from ever being empty, so callers can rely on at least one channel.
    if (channels.isEmpty())
        channels << defaultChannels;
    return channels;
}

QString IrcConfig::keychainAccount(const QString& host, std::uint16_t port, const QString& nick)
{
    // Cleaning again here lets callers pass raw form text; an empty nick, for one, lands under the
    // default nick's account.
    return legacyKeychainAccount + u':' + sanitizeHost(host).toLower() + u':' + QString::number(port) + u':' +
           sanitizeNick(nick).toLower();
}
