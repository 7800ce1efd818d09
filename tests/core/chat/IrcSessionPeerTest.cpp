// IRC sessions against a real server: a private ngircd on 127.0.0.1 (plain and TLS), two sessions talking
// to each other through it, and the server going away under them.
#include "core/base/Keychain.h"
#include "core/chat/IrcHub.h"
#include "core/chat/IrcSession.h"
#include "core/drawer/DrawerModel.h"
#include "core/shell/FakeKeychainStore.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "support/IrcPeer.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTcpSocket>
#include <gtest/gtest.h>

// Reaches the per-connection send-error path, which a healthy local server never takes on its own.
class IrcSessionProbe {
public:
    // The number names one connection of the session. A test keeps the value from before a
    // reconnect to play a late error of the replaced connection.
    static quint64 generation(const IrcSession& s) { return s.m_generation; }
    static void sendFailed(IrcSession& s, quint64 generation, const QString& message)
    {
        s.sendFailed(generation, message);
    }
};

namespace {
// The variable exists only so that its initialiser registers the environment before main runs the
// tests. gtest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

using State = IrcConnectionState;
const QString channel = QStringLiteral("#quorterm");

// Gives each test a config, session options and an in-memory keychain, while each test starts its
// own server. Tests then wait on the session's state and read its transcript through the helpers
// below, which compare the text the user would see.
struct IrcPeerFixture : ::testing::Test, FakeKeychains {
    // Sets the fields directly instead of going through IrcConfig::resolve, so a nick such as
    // "9lives" reaches the session just as the test wrote it.
    static IrcConfig config(const IrcPeer& peer, const QString& nick, bool tls = false)
    {
        IrcConfig c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = tls ? peer.tlsPort() : peer.port();
        c.nick = nick;
        c.channels = {channel};
        c.tls = tls;
        return c;
    }
    // The keychain is handed over by address, so a session must not outlive the fixture. The tests
    // keep their sessions in local variables, which end before it.
    IrcSession::Options options(const IrcPeer& peer) const { return {{peer.certificate()}, {}, &keychain}; }

    // Registered and in the channel.
    static bool inChannel(IrcSession& s, int timeoutMs = 20000)
    {
        // An open connection is not enough, since a channel message reaches only those who have
        // joined. On a timeout this just returns false, so callers have to assert the result.
        return TestLoop::waitUntil([&] { return s.state() == State::open && !s.joined().isEmpty(); }, timeoutMs);
    }
    static QStringList texts(const IrcSession& s, IrcTranscriptRow::Kind kind)
    {
        QStringList t;
        for (const IrcTranscriptRow& row : s.rows())
            if (row.kind == kind)
                t << row.text;
        return t;
    }
    static bool hasRow(const IrcSession& s, const QString& text)
    {
        // The whole row has to match, including leading marks such as the arrow or the cross. For
        // part of a row the tests search dump() instead.
        return std::any_of(s.rows().cbegin(), s.rows().cend(),
                           [&](const IrcTranscriptRow& r) { return r.text == text; });
    }
    static QString dump(const IrcSession& s)
    {
        QString out;
        for (const IrcTranscriptRow& row : s.rows())
            out += row.text + u'\n';
        return out;
    }
};

} // namespace

TEST_F(IrcPeerFixture, TwoSessionsExchangeMessagesPlainAndTls)
{
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        // Both rounds use the same server, so the suffix gives each its own nicks (alicep, then
        // alicet). Otherwise a plain session the server has not yet let go could push the TLS one
        // onto a fallback nick.
        const QString suffix = tls ? QStringLiteral("t") : QStringLiteral("p");
        IrcSession alice(config(peer, QStringLiteral("alice") + suffix, tls), options(peer));
        IrcSession bob(config(peer, QStringLiteral("bob") + suffix, tls), options(peer));
        alice.connect();
        bob.connect();
        ASSERT_TRUE(inChannel(alice)) << dump(alice).toStdString();
        ASSERT_TRUE(inChannel(bob)) << dump(bob).toStdString();
        EXPECT_EQ(alice.statusText(), QStringLiteral("Connected · 127.0.0.1"));

        alice.setDraft(QStringLiteral("wake up, bob"));
        alice.sendPrivmsg(alice.draft());
        EXPECT_EQ(alice.draft(), QString());
        // Checked without waiting: the session writes this row itself when it sends, as an IRC
        // server does not return a channel message to its sender.
        EXPECT_TRUE(hasRow(alice, QStringLiteral("→ PRIVMSG #quorterm :wake up, bob")));
        const QString toBob = QStringLiteral("<alice") + suffix + QStringLiteral("> wake up, bob");
        EXPECT_TRUE(TestLoop::waitUntil([&] { return texts(bob, IrcTranscriptRow::Kind::privmsg).contains(toBob); }))
            << dump(bob).toStdString();
        bob.sendPrivmsg(QStringLiteral("follow the white rabbit"));
        const QString toAlice = QStringLiteral("<bob") + suffix + QStringLiteral("> follow the white rabbit");
        EXPECT_TRUE(TestLoop::waitUntil([&] {
            return texts(alice, IrcTranscriptRow::Kind::privmsg).contains(toAlice);
        })) << dump(alice).toStdString();
        // Registration mirrors NICK and USER, never PASS.
        EXPECT_TRUE(hasRow(alice, QStringLiteral("→ USER alice") + suffix + QStringLiteral(" 0 * :QuorTerm IRC")));
        // The comparison with !tls covers both rounds: the warning must be there on the plain
        // connection and must be absent under TLS.
        EXPECT_EQ(hasRow(alice, QStringLiteral("⚠ TLS off — credentials and chat are plaintext on the wire.")), !tls);
        alice.disconnect();
        bob.disconnect();
    }
}

TEST_F(IrcPeerFixture, DuplicateNickGetsTheFallback)
{
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    IrcSession first(config(peer, QStringLiteral("neo")), options(peer));
    first.connect();
    // The first session must hold the nick before the second connects, or it would be open which
    // of the two gets the fallback.
    ASSERT_TRUE(inChannel(first));
    IrcSession second(config(peer, QStringLiteral("neo")), options(peer));
    second.connect();
    ASSERT_TRUE(inChannel(second)) << dump(second).toStdString();
    EXPECT_EQ(second.liveNick(), QStringLiteral("neo_"));
    EXPECT_TRUE(hasRow(second, QStringLiteral("Nick in use — trying neo_ (credentials stay on neo)")));
    EXPECT_TRUE(hasRow(second, QStringLiteral("Registered as neo_")));
    // Only the live nick changes. The configured one stays, and as the password account is built
    // from the config, the stored password is still found.
    EXPECT_EQ(second.config().nick, QStringLiteral("neo"));
}

TEST_F(IrcPeerFixture, ErroneousNickStopsAtOnceWithTheServersReason)
{
    // The server refuses a nick that starts with a digit (432): no fallback built on it can pass, so the
    // session stops with the server's own words instead of hanging at "Registering…" or trying "_".
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    IrcSession s(config(peer, QStringLiteral("9lives")), options(peer));
    s.connect();
    // The server answers a refused nick after a pause of its own.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return s.state() == State::failed; }, 90000)) << dump(s).toStdString();
    EXPECT_EQ(s.statusText(), QStringLiteral("Erroneous nickname")) << dump(s).toStdString();
    EXPECT_TRUE(
        hasRow(s, QStringLiteral("✕ Erroneous nickname (9lives) — change nick in Settings. Auto-reconnect stopped.")))
        << dump(s).toStdString();
    EXPECT_FALSE(dump(s).contains(QStringLiteral("Nick in use"))) << dump(s).toStdString();
    EXPECT_FALSE(dump(s).contains(QStringLiteral("NICK 9lives_"))) << dump(s).toStdString();
    // A session that is no longer wanted and has no delay pending will not try again by itself.
    EXPECT_FALSE(s.wanted());
    EXPECT_EQ(s.pendingReconnectDelay(), std::nullopt);
}

TEST_F(IrcPeerFixture, ServerPasswordWithSpacesAndTheWrongOne)
{
    // A password with spaces reaches the server whole; a wrong one stops the session for good.
    IrcPeer peer("there is no spoon");
    ASSERT_EQ(peer.start(), QString());
    struct Case {
        QString password;
        bool admitted;
    };
    for (const Case& c : {Case{QStringLiteral("there is no spoon"), true}, Case{QStringLiteral("spoon"), false}}) {
        SCOPED_TRACE(c.password.toStdString());
        // The nick is part of the keychain account, so each case has its own nick and with it its
        // own stored password.
        IrcConfig cfg = config(peer, c.admitted ? QStringLiteral("morpheus") : QStringLiteral("smith"));
        cfg.allowPlainPass = true;
        // The config holds no password; the session can get it only from the keychain passed in
        // its options, so it has to be stored before connecting.
        ASSERT_TRUE(IrcConfig::savePassword(keychain, c.password, cfg));
        IrcSession s(cfg, options(peer));
        s.connect();
        if (c.admitted) {
            EXPECT_TRUE(inChannel(s)) << dump(s).toStdString();
        } else {
            ASSERT_TRUE(TestLoop::waitUntil([&] { return s.state() == State::failed; })) << dump(s).toStdString();
            EXPECT_FALSE(s.wanted());
            EXPECT_FALSE(s.autoReconnect());
            EXPECT_EQ(s.pendingReconnectDelay(), std::nullopt);
            // The reason is taken from statusText, so the test does not depend on the server's
            // wording but still requires header and transcript to agree.
            EXPECT_TRUE(hasRow(s, QStringLiteral("✕ ") + s.statusText() + QStringLiteral(" — auto-reconnect stopped.")))
                << dump(s).toStdString();
            TestLoop::spin(3000); // the first reconnect would have come by now
            EXPECT_EQ(s.state(), State::failed);
        }
        // Both passwords contain "spoon", so one search shows in either case that no row gives the
        // password away, neither in the mirrored registration nor in a reply.
        for (const IrcTranscriptRow& row : s.rows())
            EXPECT_FALSE(row.text.contains(QStringLiteral("spoon"))) << row.text.toStdString();
    }
}

TEST_F(IrcPeerFixture, ServerRestartIsFollowedByAReconnectOnSchedule)
{
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    IrcSession s(config(peer, QStringLiteral("tank")), options(peer));
    s.connect();
    ASSERT_TRUE(inChannel(s));

    peer.stop();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return s.pendingReconnectDelay().has_value(); })) << dump(s).toStdString();
    const double delay = *s.pendingReconnectDelay();
    // The first delay lies from 2 up to but not including 2.5 seconds. It is chosen when the
    // connection drops and can be read while the session waits.
    EXPECT_GE(delay, 2.0);
    EXPECT_LT(delay, 2.5);
    EXPECT_EQ(s.attempt(), 1);
    EXPECT_EQ(s.state(), State::reconnecting);
    EXPECT_TRUE(s.statusText().startsWith(QStringLiteral("Reconnect in "))) << s.statusText().toStdString();
    // The server has to be back before the delay of at least two seconds runs out. If the first
    // retry found no server, the attempt count would move past the 1 expected below.
    ASSERT_EQ(peer.start(), QString());

    ASSERT_TRUE(inChannel(s, 30000)) << dump(s).toStdString();
    // The new connection started on the session's own schedule: no sooner than the delay it chose.
    QDateTime closed, again;
    // Later matches overwrite earlier ones, so the times are those of the last closing and the
    // last reconnect row.
    for (const IrcTranscriptRow& row : s.rows()) {
        if (row.text == QStringLiteral("✕ Connection closed"))
            closed = row.at;
        if (row.text.startsWith(QStringLiteral("Reconnecting… ")))
            again = row.at;
    }
    ASSERT_TRUE(closed.isValid() && again.isValid()) << dump(s).toStdString();
    // With a delay of 2.25 the gap must be at least 2250 - 5 = 2245 ms; the 5 ms leave room for
    // rounding. There is no upper limit, since a busy machine may start the attempt late.
    EXPECT_GE(closed.msecsTo(again), qint64(delay * 1000) - 5);
    EXPECT_EQ(s.attempt(), 1); // the back-off resets only after a minute of stable connection
}

TEST_F(IrcPeerFixture, EightLinePasteLeavesAsFivePacedLines)
{
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    IrcSession alice(config(peer, QStringLiteral("alice")), options(peer));
    IrcSession bob(config(peer, QStringLiteral("bob")), options(peer));
    alice.connect();
    bob.connect();
    ASSERT_TRUE(inChannel(alice));
    ASSERT_TRUE(inChannel(bob));

    // Eight lines against a cap of five: l1 to l5 go out and l6 to l8 are dropped, with one row
    // telling the user.
    alice.sendPrivmsg(QStringLiteral("l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8"));
    EXPECT_TRUE(hasRow(alice, QStringLiteral("Paste capped at 5 lines (flood protection).")));
    const QStringList expected{"<alice> l1", "<alice> l2", "<alice> l3", "<alice> l4", "<alice> l5"};
    // Waits for five or more, so that a sixth line does not end in a timeout but shows up in the
    // exact comparison below.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return texts(bob, IrcTranscriptRow::Kind::privmsg).size() >= 5; }))
        << dump(bob).toStdString();
    TestLoop::spin(1000); // nothing more follows
    EXPECT_EQ(texts(bob, IrcTranscriptRow::Kind::privmsg), expected);

    // The session's own schedule: each line left at least the pace after the one before.
    QList<QDateTime> sent;
    for (const IrcTranscriptRow& row : alice.rows())
        if (row.text.startsWith(QStringLiteral("→ PRIVMSG #quorterm :l")))
            sent << row.at;
    ASSERT_EQ(sent.size(), 5);
    // The times come from the sender's own rows, so delays on the way to the other session do not
    // matter. Four gaps of at least 495 ms spread the five lines over nearly two seconds.
    for (int i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i - 1].msecsTo(sent[i]), 495) << "line " << i + 1;
}

TEST_F(IrcPeerFixture, DisconnectMidPasteReportsTheUnsentLines)
{
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    IrcSession s(config(peer, QStringLiteral("dozer")), options(peer));
    s.connect();
    ASSERT_TRUE(inChannel(s));
    // The first line leaves at once and the other three wait for their turn. disconnect() follows
    // with no turn of the event loop between, so exactly 4 - 1 = 3 lines are still unsent.
    s.sendPrivmsg(QStringLiteral("a\nb\nc\nd"));
    s.disconnect();
    EXPECT_TRUE(hasRow(s, QStringLiteral("3 line(s) not sent (disconnected).")));
    // The order matters: the count of unsent lines is written first and "Disconnected." closes the
    // transcript.
    EXPECT_EQ(s.rows().last().text, QStringLiteral("Disconnected."));
    EXPECT_EQ(s.state(), State::idle);
}

TEST_F(IrcPeerFixture, LateSendErrorOfAReplacedConnectionIsIgnored)
{
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    IrcSession s(config(peer, QStringLiteral("switch")), options(peer));
    s.connect();
    ASSERT_TRUE(inChannel(s));
    // Has to be read before the config changes, because the restart gives the session a new
    // generation.
    const quint64 old = IrcSessionProbe::generation(s);

    // A nick change restarts the connection; the old one's send error arrives only afterwards.
    IrcConfig renamed = s.config();
    renamed.nick = QStringLiteral("apoc");
    s.updateConfig(renamed);
    // Waiting for the open state alone could be met by the old connection; the new nick proves
    // that the replacement has registered.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return s.state() == State::open && s.liveNick() == u"apoc"; }, 30000))
        << dump(s).toStdString();
    IrcSessionProbe::sendFailed(s, old, QStringLiteral("Broken pipe"));
    EXPECT_EQ(s.state(), State::open);
    EXPECT_FALSE(hasRow(s, QStringLiteral("✕ Broken pipe")));

    // The live connection's own error still ends it.
    IrcSessionProbe::sendFailed(s, IrcSessionProbe::generation(s), QStringLiteral("Broken pipe"));
    // The same call with the current generation changes the state at once, which shows that the
    // earlier one was ignored for its number and not for its message.
    EXPECT_EQ(s.state(), State::reconnecting);
    EXPECT_TRUE(hasRow(s, QStringLiteral("✕ Broken pipe")));
}

TEST_F(IrcPeerFixture, RemovingTheSlotClosesItsConnection)
{
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    DrawerModel drawer(defaults, allWidgetRules());
    IrcHub hub(options(peer));
    // As the application wires them.
    QObject::connect(&drawer, &DrawerModel::discardIrcConnection, &hub, &IrcHub::discard);
    drawer.setSlotList(
        {WidgetSlot(WidgetKind(u"irc")), WidgetSlot(WidgetKind(u"irc")), WidgetSlot(WidgetKind(u"clocks"))});
    // Copies of the slots, because the changes below alter the list they come from.
    const WidgetSlot gone = drawer.slotList()[0];
    const WidgetSlot turned = drawer.slotList()[1];

    // The test shares ownership with the hub, so the state of both sessions can still be read
    // after the hub has let them go.
    const std::shared_ptr<IrcSession> s = hub.session(gone.id, config(peer, QStringLiteral("cypher")));
    const std::shared_ptr<IrcSession> t = hub.session(turned.id, config(peer, QStringLiteral("mouse")));
    // The watcher is made outside the hub, so it stays connected and sees the others leave. It has
    // to be in the channel before they do, since the server tells only its members.
    IrcSession watcher(config(peer, QStringLiteral("oracle")), options(peer));
    s->connect();
    t->connect();
    watcher.connect();
    ASSERT_TRUE(inChannel(*s));
    ASSERT_TRUE(inChannel(*t));
    ASSERT_TRUE(inChannel(watcher));

    // Two ways for a slot to stop being a chat: it is removed, or it keeps its id and becomes
    // another kind. Both have to close the connection.
    drawer.remove(gone);
    drawer.set(turned.id, WidgetKind(u"clocks"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return hub.sessionCount() == 0; }));
    EXPECT_EQ(s->state(), State::idle);
    EXPECT_EQ(t->state(), State::idle);
    // The server saw both connections end.
    const auto quits = [&] {
        // Each matching row adds one, as the bool converts to 1. The blanks around QUIT keep it
        // from matching inside another word.
        int n = 0;
        for (const IrcTranscriptRow& row : watcher.rows())
            n += row.text.contains(QStringLiteral(" QUIT "));
        return n;
    };
    EXPECT_TRUE(TestLoop::waitUntil([&] { return quits() == 2; })) << dump(watcher).toStdString();
}

// What another client of a real server sends: an action, and the server's own replies with numbers the
// session has no rule for (the message of the day, the user counts), shown as words, not as the wire form.
TEST_F(IrcPeerFixture, ActionsAndOtherRepliesReadAsText)
{
    IrcPeer peer;
    ASSERT_EQ(peer.start(), QString());
    IrcSession me(config(peer, QStringLiteral("r1nick")), options(peer));
    me.connect();
    ASSERT_TRUE(inChannel(me)) << dump(me).toStdString();

    // A bare socket stands in for the other client, so the test controls the exact bytes,
    // including the control characters around the action.
    QTcpSocket evil;
    evil.connectToHost(QHostAddress::LocalHost, peer.port());
    ASSERT_TRUE(evil.waitForConnected(5000));
    evil.write("NICK evil\r\nUSER evil 0 * :evil\r\nJOIN " + channel.toUtf8() + "\r\n");
    // Its JOIN reaches the session before its action can.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return dump(me).contains(QStringLiteral("evil!")); }))
        << dump(me).toStdString();
    // The literal is split after the control character because the "A" of ACTION is a hex digit
    // and would be read as part of the escape.
    evil.write("PRIVMSG " + channel.toUtf8() +
               " :\x01"
               "ACTION waves\x01\r\n");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return hasRow(me, QStringLiteral("* evil waves")); }))
        << dump(me).toStdString();

    // The server's message of the day and counts: no row keeps the server's name and the nick in front.
    EXPECT_TRUE(hasRow(me, QStringLiteral("- test server"))) << dump(me).toStdString();
    // Matches a reply still in wire form: a colon, the server's name, a three-digit number and a
    // blank at the start of the row.
    static const QRegularExpression wireNumeric(QStringLiteral("^:irc\\.quorterm\\.test \\d{3} "));
    for (const IrcTranscriptRow& row : me.rows()) {
        if (row.kind == IrcTranscriptRow::Kind::raw) {
            EXPECT_FALSE(wireNumeric.match(row.text).hasMatch()) << row.text.toStdString();
        }
    }
    me.disconnect();
}
