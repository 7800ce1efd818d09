/*
 * Checks how loose text settings become a usable connection configuration. resolve takes the
 * settings map and falls back to a default where a value is absent or unusable, so it yields a
 * result instead of an error. The sanitisers and the channel parser are also called directly, to
 * show their limits and the order of their steps. The last test covers the strings built from
 * host, port and nick, and the rule for sending a password.
 */
#include "core/chat/IrcConfig.h"

#include <gtest/gtest.h>

TEST(IrcConfig, ResolvingNothingGivesTheDefaults)
{
    const IrcConfig config = IrcConfig::resolve({});
    EXPECT_EQ(config.host, IrcConfig::defaultHost);
    EXPECT_EQ(config.port, 6697);
    EXPECT_EQ(config.nick, QStringLiteral("quorterm"));
    EXPECT_EQ(config.channels, QStringList{"#quorterm"});
    EXPECT_TRUE(config.tls);
    EXPECT_FALSE(config.allowPlainPass);
}

TEST(IrcConfig, TlsAndPort)
{
    struct Case {
        const char* name;
        WidgetConfig settings;
        bool tls;
        std::uint16_t port;
    };
    // A port that cannot be used falls back to the default for the TLS state: 6697 with it, 6667
    // without. " 6697" with TLS off therefore ends as 6667, which shows that the blank made it
    // invalid, whereas "+6697" is accepted and stays 6697 with TLS off. 70000 does not fit in 16
    // bits.
    const Case cases[] = {
        {"tls OFF alone", {{"tls", "OFF"}}, false, 6667},
        {"tls no with a port", {{"tls", " no "}, {"port", "7000"}}, false, 7000},
        {"unknown word keeps tls", {{"tls", "maybe"}}, true, 6697},
        {"port zero", {{"port", "0"}}, true, 6697},
        {"port above 16 bits", {{"port", "70000"}}, true, 6697},
        {"port with a blank", {{"port", " 6697"}, {"tls", "0"}}, false, 6667},
        {"port not a number", {{"port", "abc"}}, true, 6697},
        {"empty port", {{"port", ""}}, true, 6697},
        {"port with a plus", {{"port", "+6697"}, {"tls", "false"}}, false, 6697},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IrcConfig config = IrcConfig::resolve(c.settings);
        EXPECT_EQ(config.tls, c.tls);
        EXPECT_EQ(config.port, c.port);
    }
}

TEST(IrcConfig, Flags)
{
    for (const char* on : {"YES", " 1 ", "on", "True"})
        EXPECT_TRUE(IrcConfig::boolFlag(QString::fromUtf8(on))) << on;
    // An unknown word is false here, yet the tls setting keeps TLS on for "maybe", so the two
    // readings cannot be swapped.
    for (const char* off : {"y", "", "enabled", "2"})
        EXPECT_FALSE(IrcConfig::boolFlag(QString::fromUtf8(off))) << off;
}

TEST(IrcConfig, Sanitisers)
{
    EXPECT_EQ(IrcConfig::sanitizeNick(QStringLiteral("  Night Owl!  ")), QStringLiteral("NightOwl"));
    EXPECT_EQ(IrcConfig::sanitizeNick(QStringLiteral("[away]|user_01")), QStringLiteral("[away]|user_01"));
    EXPECT_EQ(IrcConfig::sanitizeNick(QStringLiteral("abcdefghijklmnopqrst")), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(IrcConfig::sanitizeNick(QStringLiteral("!!!")), QStringLiteral("quorterm"));
    // The cut to 16 characters comes before blanks are removed: the first 16 hold eight letters
    // and eight blanks, which leaves "abcdefgh".
    EXPECT_EQ(IrcConfig::sanitizeNick(QStringLiteral("a b c d e f g h i j")), QStringLiteral("abcdefgh"));
    EXPECT_EQ(IrcConfig::sanitizeNick(QStringLiteral("José")), QStringLiteral("José"));

    EXPECT_EQ(IrcConfig::sanitizeHost(QStringLiteral("  server1\r\n")), QStringLiteral("server1"));
    EXPECT_EQ(IrcConfig::sanitizeHost(QStringLiteral("a\u2028b")), QStringLiteral("ab"));
    EXPECT_EQ(IrcConfig::sanitizeHost(QString()), IrcConfig::defaultHost);
    // Line breaks are removed from a host, but an ordinary inner space stays.
    EXPECT_EQ(IrcConfig::sanitizeHost(QStringLiteral("in ner")), QStringLiteral("in ner"));
    EXPECT_EQ(IrcConfig::sanitizeHost(QString(300, u'h')).size(), 253);

    EXPECT_EQ(IrcConfig::sanitizeChannelName(QStringLiteral("chan")), QString());
    EXPECT_EQ(IrcConfig::sanitizeChannelName(QStringLiteral("#x y")), QStringLiteral("#xy"));
    // 60 characters go in and 50 remain, with the leading "#" counted.
    EXPECT_EQ(IrcConfig::sanitizeChannelName(QStringLiteral("#") + QString(59, u'c')).size(), 50);
    EXPECT_EQ(IrcConfig::sanitizeChannelName(QStringLiteral("#")), QString());
}

TEST(IrcConfig, Channels)
{
    // Commas and blanks both separate names, and "news" gains a "#". "#CHAT" repeats "#Chat" when
    // case is ignored, so the first spelling stays. The list is full at five, which drops #c, #d
    // and #e.
    EXPECT_EQ(IrcConfig::parseChannels(QStringLiteral("news, #Chat ,&local,#CHAT  #a,b #c #d #e")),
              (QStringList{"#news", "#Chat", "&local", "#a", "#b"}));
    EXPECT_EQ(IrcConfig::parseChannels(QStringLiteral("#")), QStringList{"#quorterm"});
    EXPECT_EQ(IrcConfig::parseChannels(QStringLiteral(",,, ")), QStringList{"#quorterm"});
    // A control character inside a name is removed and does not split it.
    EXPECT_EQ(IrcConfig::parseChannels(QStringLiteral("#a\u0007b")), QStringList{"#ab"});
    EXPECT_EQ(IrcConfig::parseChannels(QStringLiteral("#a\u0085#b\u2028c\u3000#d\t#e")),
              (QStringList{"#a", "#b", "#c", "#d", "#e"}));
}

TEST(IrcConfig, IdentityAndAccounts)
{
    // Host and nick are put in lower case and the host is trimmed, so different spellings of one
    // identity lead to the same stored password.
    EXPECT_EQ(IrcConfig::keychainAccount(QStringLiteral(" MyServer "), 6697, QStringLiteral("Me")),
              QStringLiteral("irc-server-pass:myserver:6697:me"));
    EXPECT_EQ(IrcConfig::keychainAccount(QStringLiteral("MyServer"), 6697, QStringLiteral("Night_Owl")),
              QStringLiteral("irc-server-pass:myserver:6697:night_owl"));
    EXPECT_EQ(IrcConfig::keychainAccount(QString(), 6667, QString()),
              QStringLiteral("irc-server-pass:") + IrcConfig::defaultHost + QStringLiteral(":6667:quorterm"));
    IrcConfig config{QStringLiteral("Srv"), 6667, QStringLiteral("Bob"), {QStringLiteral("#a")}, false, false};
    EXPECT_EQ(config.identity(), QStringLiteral("srv|6667|bob"));
    // With TLS off, a password may go out only after allowPlainPass is set.
    EXPECT_FALSE(config.maySendPassword());
    config.allowPlainPass = true;
    EXPECT_TRUE(config.maySendPassword());
    config = IrcConfig::resolve({{"host", "Srv"}, {"nick", "Bob"}});
    EXPECT_EQ(config.keychainAccount(), QStringLiteral("irc-server-pass:srv:6697:bob"));
}
