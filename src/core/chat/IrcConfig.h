#pragma once
// An IRC slot's connection settings, read from the slot's dictionary with every field sanitised and
// defaulted, so a hand-edited or half-filled slot still connects somewhere sensible. The password is
// never in the dictionary: it lives in the keyring under an account per server and nick.
#include "core/widgetkit/WidgetConfig.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class Keychain;

struct IrcConfig {
    QString host;
    std::uint16_t port = 6697;
    QString nick;
    QStringList channels; // one to five, each beginning with "#" or "&" (as resolve() makes them)
    bool tls = true;
    bool allowPlainPass = false;

    bool operator==(const IrcConfig&) const = default;

    // Same identity: same server, same user (a settings change that keeps it needs no reconnect).
    QString identity() const;
    bool maySendPassword() const { return tls || allowPlainPass; }
    QString keychainAccount() const { return keychainAccount(host, port, nick); }

    static inline const QString hostKey = QStringLiteral("host");
    static inline const QString portKey = QStringLiteral("port");
    static inline const QString nickKey = QStringLiteral("nick");
    static inline const QString channelsKey = QStringLiteral("channels");
    static inline const QString tlsKey = QStringLiteral("tls");
    static inline const QString allowPlainPassKey = QStringLiteral("allowPlainPass");
    // The settings form's password field; never stored in the slot dictionary.
    static inline const QString passwordKey = QStringLiteral("password");

    static inline const QString defaultHost = QStringLiteral("irc.libera.chat");
    static inline const QString defaultNick = QStringLiteral("quorterm");
    static inline const QString defaultChannels = QStringLiteral("#quorterm");
    static constexpr std::uint16_t defaultPortTLS = 6697;
    static constexpr std::uint16_t defaultPortPlain = 6667;

    static constexpr int maxChannels = 5;
    static constexpr int maxScrollback = 400;
    static constexpr int maxLineBytes = 510;
    static constexpr int maxInboundLineBytes = 8192;
    static constexpr int maxReadBufferBytes = 65536;

    // The old single item for all servers; only ever deleted.
    static inline const QString legacyKeychainAccount = QStringLiteral("irc-server-pass");

    static IrcConfig resolve(const WidgetConfig& config);

    // Off only for "off", "0", "false", "no" (any case, trimmed): TLS stays on unless clearly refused.
    static bool tlsEnabled(const QString& text);
    // On only for "on", "1", "true", "yes" (any case, trimmed).
    static bool boolFlag(const QString& text);
    static QString sanitizeHost(const QString& text);
    static QString sanitizeNick(const QString& text);
    // "" when the name is rejected.
    static QString sanitizeChannelName(const QString& name);
    static QStringList parseChannels(const QString& text);
    // "irc-server-pass:<host>:<port>:<nick>", host and nick sanitised and lower-cased.
    static QString keychainAccount(const QString& host, std::uint16_t port, const QString& nick);

    // The per-server password in the keyring (IrcPassword.cpp). Reads find nothing rather than fail.
    static std::optional<QString> passwordFromKeychain(const Keychain& keychain, const IrcConfig& config);
    static bool hasPassword(const Keychain& keychain, const IrcConfig& config);
    // Keychain::set under the per-server account; once that holds, the old global item goes too.
    static bool savePassword(const Keychain& keychain, const std::optional<QString>& password, const IrcConfig& config);
    static void clearPassword(const Keychain& keychain, const IrcConfig& config);
    static void dropLegacyGlobalPassword(const Keychain& keychain);
};
