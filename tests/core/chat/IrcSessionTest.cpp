// The IRC session's rules without a server: server lines it reacts to, the nick fallback, the transcript
// cap, and the hub that keeps one session per slot.
#include "core/chat/IrcSession.h"

#include "core/base/Keychain.h"
#include "core/chat/IrcHub.h"
#include "core/shell/FakeKeychainStore.h"
#include "support/IrcFloodPeer.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

// Drives a session mostly by passing server lines straight to handleServerLine, which needs no
// socket, and then reads state, status and rows. The last two tests connect to a local flood peer
// instead, since they depend on how bytes arrive. The stores from FakeKeychains matter only where
// a session is given the keychain.
struct IrcSessionFixture : ::testing::Test, FakeKeychains {
    static IrcConfig config(const QString& nick = QStringLiteral("neo"))
    {
        // Goes through resolve, so the channels come from one comma-separated string. The first of
        // them, #matrix, is the active channel of a new session.
        return IrcConfig::resolve({{"host", "127.0.0.1"}, {"nick", nick}, {"channels", "#matrix,#zion"}});
    }
    static QStringList texts(const IrcSession& s)
    {
        QStringList t;
        for (const IrcTranscriptRow& row : s.rows())
            t << row.text;
        return t;
    }
};

} // namespace

TEST_F(IrcSessionFixture, NewSessionIsIdleAndDropsTheOldGlobalPassword)
{
    legacy->items.insert(IrcConfig::legacyKeychainAccount, "global");
    // The constructor alone removes the old global password; no connection is needed for it.
    IrcSession s(config(), {.keychain = &keychain});
    EXPECT_EQ(s.state(), IrcConnectionState::idle);
    EXPECT_EQ(s.statusText(), QStringLiteral("Idle"));
    EXPECT_EQ(s.activeChannel(), QStringLiteral("#matrix"));
    EXPECT_TRUE(s.rows().isEmpty());
    EXPECT_FALSE(s.wanted());
    EXPECT_FALSE(legacy->items.contains(IrcConfig::legacyKeychainAccount));
    EXPECT_EQ(IrcConnectionStates::fromRawValue(u"reconnecting"), IrcConnectionState::reconnecting);
    // Raw names are matched with their case: "Open" is unknown, and the result is nullopt, not a
    // default state.
    EXPECT_EQ(IrcConnectionStates::fromRawValue(u"Open"), std::nullopt);
}

TEST_F(IrcSessionFixture, ServerReasonsAreCleanedBeforeTheStatusLine)
{
    struct Case {
        QString line;
        QString status;
    };
    const Case cases[] = {
        // Bidi overrides and control characters would reorder or hide the header text.
        {QStringLiteral(":srv 464 neo :Bad\u202Epass\u0007word"), QStringLiteral("Badpassword")},
        {QStringLiteral("ERROR :Closing link\u2066 (banned)\u0001"), QStringLiteral("Closing link (banned)")},
        {QStringLiteral("ERROR"), QStringLiteral("Auth/server rejected the connection (ERROR).")},
        {QStringLiteral(":srv 465"), QStringLiteral("Auth/server rejected the connection (465).")},
    };
    for (const Case& c : cases) {
        // A new session for each case, so that no failure is left over from the line before.
        IrcSession s(config());
        s.handleServerLine(c.line);
        EXPECT_EQ(s.state(), IrcConnectionState::failed) << c.line.toStdString();
        EXPECT_EQ(s.statusText(), c.status) << c.line.toStdString();
        // The row repeats the cleaned reason, so the marks removed from the header cannot come
        // back through the transcript.
        EXPECT_EQ(texts(s).last(), QStringLiteral("✕ ") + c.status + QStringLiteral(" — auto-reconnect stopped."));
        EXPECT_FALSE(s.wanted());
        EXPECT_FALSE(s.autoReconnect());
        EXPECT_EQ(s.pendingReconnectDelay(), std::nullopt);
    }
}

TEST_F(IrcSessionFixture, NickFallbackGrowsThenGivesUpOnTheSixth)
{
    IrcSession s(config(QStringLiteral("neo")));
    QStringList seen;
    // Each refusal adds one underscore to the nick tried last. Five refusals lead from neo_ to
    // neo_____, and the sixth ends the session instead of making another name.
    for (int i = 0; i < 5; ++i) {
        s.handleServerLine(QStringLiteral(":srv 433 * neo :Nickname already in use"));
        seen << s.liveNick();
    }
    EXPECT_EQ(seen, (QStringList{"neo_", "neo__", "neo___", "neo____", "neo_____"}));
    EXPECT_TRUE(texts(s).contains(QStringLiteral("Nick in use — trying neo_ (credentials stay on neo)")));
    s.handleServerLine(QStringLiteral(":srv 433 * neo :Nickname already in use"));
    EXPECT_EQ(s.state(), IrcConnectionState::failed);
    EXPECT_EQ(s.statusText(), QStringLiteral("Nickname already in use"));
    EXPECT_EQ(texts(s).last(), QStringLiteral("Nick in use — giving up after 6 tries. Change nick in Settings."));

    IrcSession longNick(config(QStringLiteral("abcdefghijklmnop")));
    longNick.handleServerLine(QStringLiteral(":srv 433 * x :in use"));
    // The nick is already 16 characters long, so nothing is appended: a digit replaces the last
    // character, "p" becoming 1 and then 2. The name in the server's reply, here "x", plays no
    // part.
    EXPECT_EQ(longNick.liveNick(), QStringLiteral("abcdefghijklmno1"));
    longNick.handleServerLine(QStringLiteral(":srv 433 * x :in use"));
    EXPECT_EQ(longNick.liveNick(), QStringLiteral("abcdefghijklmno2"));
}

TEST_F(IrcSessionFixture, ServerLinesBecomeRows)
{
    IrcSession s(config());
    s.handleServerLine(QStringLiteral(":trin!t@h PRIVMSG #Zion :hi\u202E there"));
    s.handleServerLine(QStringLiteral(":srv NOTICE neo :note"));
    s.handleServerLine(QStringLiteral(":srv 372 neo :motd"));
    ASSERT_EQ(s.rows().size(), 3);
    EXPECT_EQ(s.rows()[0].kind, IrcTranscriptRow::Kind::privmsg);
    EXPECT_EQ(s.rows()[0].text, QStringLiteral("<trin> hi there"));
    EXPECT_EQ(s.rows()[1].kind, IrcTranscriptRow::Kind::notice);
    EXPECT_EQ(s.rows()[1].text, QStringLiteral("-srv- note"));
    EXPECT_EQ(s.rows()[2].kind, IrcTranscriptRow::Kind::raw);
    // Only the message names a channel, so it alone puts the channel in the list, in the server's
    // spelling and not the config's #zion.
    EXPECT_EQ(s.joined(), QStringList{"#Zion"});

    for (int i = 0; i < 9; ++i)
        s.handleServerLine(QStringLiteral(":x JOIN #c%1").arg(i));
    s.handleServerLine(QStringLiteral(":x JOIN #C8"));
    // #Zion and #c0 to #c8 make ten names, but the list holds seven, with the newest last. #C8 is
    // the same channel as #c8, so it is not added and the first spelling stays.
    EXPECT_EQ(s.joined().size(), 7);
    EXPECT_EQ(s.joined().last(), QStringLiteral("#c8"));
}

TEST_F(IrcSessionFixture, TranscriptKeepsTheNewest400Rows)
{
    IrcSession s(config());
    // Each detach() leaves a row, which fills the transcript without a connection. 401 calls go
    // one past the limit.
    for (int i = 0; i < 401; ++i)
        s.detach();
    EXPECT_EQ(s.rows().size(), IrcConfig::maxScrollback);
    QSet<QUuid> ids;
    for (const IrcTranscriptRow& row : s.rows())
        ids.insert(row.id);
    // As many different ids as rows: trimming the oldest rows must not lead to an id being used
    // twice.
    EXPECT_EQ(ids.size(), IrcConfig::maxScrollback);
}

TEST_F(IrcSessionFixture, SendingWithoutChannelOrConnection)
{
    IrcConfig cfg = config();
    cfg.channels.clear();
    IrcSession s(cfg);
    s.setDraft(QStringLiteral("hello"));
    s.sendPrivmsg(s.draft());
    EXPECT_EQ(s.draft(), QStringLiteral("hello")); // no active channel: nothing happens
    EXPECT_TRUE(s.rows().isEmpty());

    // Choosing a channel is enough to give the message a target. The send now goes ahead, clears
    // the draft and leaves a row saying why nothing went out.
    s.selectChannel(QStringLiteral("#x"));
    s.sendPrivmsg(s.draft());
    EXPECT_EQ(s.draft(), QString());
    EXPECT_EQ(texts(s), QStringList{"Not sent — not connected."});
}

TEST_F(IrcSessionFixture, HubKeepsOneSessionPerSlotUntilDiscarded)
{
    IrcHub hub;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const std::shared_ptr<IrcSession> first = hub.session(a, config());
    IrcConfig changed = config();
    changed.channels = {QStringLiteral("#zion")};
    EXPECT_EQ(hub.session(a, changed), first);
    EXPECT_EQ(first->config().channels, changed.channels); // the second call hands the config on
    // The active channel was #matrix, which the new list no longer has, so the session moves to
    // the one that is left.
    EXPECT_EQ(first->activeChannel(), QStringLiteral("#zion"));
    EXPECT_NE(hub.session(b, config()), first);
    EXPECT_EQ(hub.sessionCount(), 2);
    EXPECT_EQ(first->state(), IrcConnectionState::idle); // making a session opens nothing

    hub.discard(QUuid::createUuid()); // nothing there: nothing happens
    hub.discard(a);
    EXPECT_EQ(hub.sessionCount(), 1);
    // Discarding also disconnects. The session can still be read here because the test holds its
    // own pointer to it.
    EXPECT_EQ(first->statusText(), QStringLiteral("Disconnected"));
    const std::shared_ptr<IrcSession> fresh = hub.session(a, config());
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(fresh->rows().isEmpty());

    // Fetched before disconnectAll(), because the hub forgets its sessions there and could not
    // return this one afterwards.
    const std::shared_ptr<IrcSession> other = hub.find(b);
    hub.disconnectAll();
    EXPECT_EQ(hub.sessionCount(), 0);
    EXPECT_EQ(other->state(), IrcConnectionState::idle);
    EXPECT_EQ(other->rows().last().text, QStringLiteral("Disconnected."));
}

TEST_F(IrcSessionFixture, AFloodOfLinesIsReadOverManyTurnsOfTheEventLoop)
{
    // 1,200 lines the server sent at once wait in the socket together; the session must leave the event
    // loop turns in between (to draw and answer) instead of handling them all in one go.
    constexpr qint64 count = 1200;
    IrcFloodPeer peer;
    ASSERT_NE(peer.port(), 0);
    IrcConfig cfg = config();
    cfg.tls = false;
    cfg.port = peer.port();
    IrcSession s(cfg);
    s.connect();
    // The peer has not yet sent a reply to the registration, so this is the state to wait for, not
    // open.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return s.state() == IrcConnectionState::registering; }));
    peer.burst(count, [](qint64 n) { return ":trin!t@h PRIVMSG #matrix :line " + QByteArray::number(n); });
    // Not a single turn of the loop until every byte is in the client's queue.
    for (int waited = 0; !peer.done() && waited < 20000; ++waited)
        QThread::msleep(1);
    ASSERT_TRUE(peer.done());

    qint64 newest = -1;
    std::optional<qint64> atNextTurn;
    // Declared after the variables the lambdas capture and after the session, so it is destroyed
    // first. That ends the connection and drops a queued call before either could touch a dead
    // variable.
    QObject guard;
    QObject::connect(&s, &IrcSession::changed, &guard, [&] {
        const QString last = s.rows().isEmpty() ? QString() : s.rows().last().text;
        if (!last.startsWith(QStringLiteral("<trin> line ")))
            return;
        if (newest < 0) // the first line: mark the next turn of the loop
            QMetaObject::invokeMethod(
                &guard, [&] { atNextTurn = newest; }, Qt::QueuedConnection);
        // "<trin> line " is 12 characters long, so the rest of the row is the line's number.
        newest = last.mid(12).toLongLong();
    });
    ASSERT_TRUE(TestLoop::waitUntil([&] { return newest == count - 1; })) << newest;
    ASSERT_TRUE(atNextTurn.has_value());
    // The queued call notes how far the session had got when the loop came round again. Handling
    // everything in one go would give 1199; anything below 600 passes.
    EXPECT_LT(*atNextTurn, count / 2) << "lines handled before the event loop got its next turn";
    s.disconnect();
}

// A hostile server on 127.0.0.1: a reply with a number the session has no rule for, a CTCP action, and
// lines far over the inbound limit (a 125 KB message, a 10,000-character nick) that come cut, not lost.
TEST_F(IrcSessionFixture, HostileServerLinesReadAsTextAndLongOnesComeCut)
{
    IrcFloodPeer peer;
    ASSERT_NE(peer.port(), 0);
    IrcConfig cfg = config(QStringLiteral("r1nick"));
    cfg.tls = false;
    cfg.port = peer.port();
    IrcSession s(cfg);
    s.connect();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return s.state() == IrcConnectionState::registering; }));
    // The lines are handled in order, so the closing notice serves as a marker: once its row is
    // there, those before it have been dealt with.
    const QList<QByteArray> lines{
        ":srv 001 r1nick :Welcome",
        ":srv 421 r1nick FOO :Unknown command",
        ":evil!e@h PRIVMSG #matrix :\x01"
        "ACTION waves\x01",
        ":evil!e@h PRIVMSG #matrix :" + QByteArray(125000, 'x'),
        ":" + QByteArray(10000, 'n') + "!u@h PRIVMSG #matrix :hi",
        ":srv NOTICE r1nick :after",
    };
    peer.burst(lines.size(), [&](qint64 n) { return lines[n]; });
    ASSERT_TRUE(TestLoop::waitUntil([&] { return texts(s).contains(QStringLiteral("-srv- after")); }))
        << texts(s).join(u'\n').left(2000).toStdString();

    const QStringList shown = texts(s);
    // Server name, number and own nick are dropped from the reply, and the remaining parameters
    // are joined into one text.
    EXPECT_TRUE(shown.contains(QStringLiteral("FOO Unknown command")));
    EXPECT_TRUE(shown.contains(QStringLiteral("* evil waves")));
    const auto cut = [&](const QString& start) {
        return std::find_if(shown.cbegin(), shown.cend(), [&](const QString& t) { return t.startsWith(start); });
    };
    const auto message = cut(QStringLiteral("<evil> xxxx"));
    ASSERT_NE(message, shown.cend());
    EXPECT_TRUE(message->endsWith(u'\u2026'));
    // The 8 extra characters are the seven of "<evil> " and the ellipsis that marks the cut.
    EXPECT_LE(message->size(), IrcConfig::maxInboundLineBytes + 8);
    // The cut falls inside the 10,000-character nick, so the command after it is lost. The row
    // therefore shows the raw start of the line, colon included, and only the ellipsis comes on
    // top of the limit.
    const auto nick = cut(QStringLiteral(":nnnn"));
    ASSERT_NE(nick, shown.cend());
    EXPECT_TRUE(nick->endsWith(u'\u2026'));
    EXPECT_LE(nick->size(), IrcConfig::maxInboundLineBytes + 1);
    s.disconnect();
}
