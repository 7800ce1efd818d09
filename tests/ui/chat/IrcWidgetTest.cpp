// The IRC widget over its slot's session: one session per slot id from the application's hub, a pane
// that keeps nothing of its own, a transcript that keeps following past the row cap, and a reviewed
// picture of a live channel on a private ngircd at 127.0.0.1.
#include "ui/chat/IrcWidget.h"

#include "../theme/Screenshot.h"
#include "core/chat/IrcHub.h"
#include "core/chat/IrcSession.h"
#include "core/shell/FakeKeychainStore.h"
#include "core/shell/Keychain.h"
#include "core/theme/ThemeCatalog.h"
#include "support/IrcPeer.h"
#include "support/TestLoop.h"
#include "ui/chat/IrcSessionPane.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct IrcWidgetFixture : ::testing::Test, FakeKeychains {
    const CyberTheme theme = ThemeCatalog::builtIns().front();

    static WidgetContext slot(IrcHub* hub, std::optional<QUuid> id, const WidgetConfig& config = {})
    {
        WidgetContext c;
        c.widgetConfig = config;
        c.widgetSlotID = id;
        c.services.ircHub = hub;
        return c;
    }
};

} // namespace

TEST_F(IrcWidgetFixture, PanesOfOneSlotShareOneUnconnectedSession)
{
    IrcHub hub;
    const QUuid id = QUuid::createUuid();
    IrcWidget a(theme), b(theme);
    a.setContext(slot(&hub, id));
    b.setContext(slot(&hub, id));
    ASSERT_EQ(a.ircSession(), b.ircSession());
    EXPECT_EQ(hub.sessionCount(), 1);
    EXPECT_EQ(a.ircSession()->state(), IrcConnectionState::idle);
    EXPECT_EQ(a.pane()->identityText(), QStringLiteral("quorterm @ irc.libera.chat:6697"));
    EXPECT_EQ(a.pane()->chipTexts(), QStringList{"#quorterm"});
    EXPECT_EQ(a.pane()->passwordNote(), QStringLiteral("pass in Keychain · no DCC/scripts"));

    // Typing reaches the session at once; the other pane shows the same draft.
    QTest::keyClicks(a.pane()->input(), QStringLiteral("hi"));
    EXPECT_EQ(a.ircSession()->draft(), QStringLiteral("hi"));
    EXPECT_EQ(b.pane()->input()->text(), QStringLiteral("hi"));

    // A changed channel list reaches the session at the next evaluation.
    a.setContext(slot(&hub, id, {{"channels", "#Lobby, #b"}}));
    EXPECT_EQ(a.ircSession()->activeChannel(), QStringLiteral("#Lobby"));
    EXPECT_EQ(a.pane()->chipTexts(), (QStringList{"#Lobby", "#b"}));
    a.ircSession()->selectChannel(QStringLiteral("#lobby"));
    ASSERT_NE(a.pane()->chip(QStringLiteral("#Lobby")), nullptr);
    EXPECT_TRUE(a.pane()->chip(QStringLiteral("#Lobby"))->property("selected").toBool()); // case ignored
    a.pane()->chip(QStringLiteral("#b"))->click();
    EXPECT_EQ(a.ircSession()->activeChannel(), QStringLiteral("#b"));
}

TEST_F(IrcWidgetFixture, WithoutASlotTheWidgetKeepsItsOwnSession)
{
    IrcHub hub;
    IrcWidget w(theme);
    w.setContext(slot(&hub, std::nullopt));
    const std::shared_ptr<IrcSession> first = w.ircSession();
    w.setContext(slot(&hub, std::nullopt, {{"nick", "trinity"}}));
    EXPECT_EQ(w.ircSession(), first); // not a new session per evaluation
    EXPECT_EQ(hub.sessionCount(), 0); // and nothing left behind in the hub
    EXPECT_EQ(first->liveNick(), QStringLiteral("trinity"));
}

TEST_F(IrcWidgetFixture, TranscriptFollowsNewRowsPastTheCap)
{
    IrcWidget w(theme);
    w.setContext(slot(nullptr, std::nullopt));
    w.resize(320, 260);
    w.show();
    const std::shared_ptr<IrcSession> s = w.ircSession();
    QListWidget* list = w.pane()->transcript();
    for (int i = 0; i < IrcConfig::maxScrollback; ++i)
        s->detach();
    TestLoop::flush();
    ASSERT_EQ(list->count(), IrcConfig::maxScrollback);
    for (int i = 0; i < 3; ++i) {
        list->verticalScrollBar()->setValue(0); // the user scrolled up; a new row brings the view back
        s->handleServerLine(QStringLiteral(":trin!t@h PRIVMSG #quorterm :row %1").arg(i));
        TestLoop::flush();
        EXPECT_EQ(s->rows().size(), IrcConfig::maxScrollback);
        ASSERT_EQ(list->count(), IrcConfig::maxScrollback);
        EXPECT_EQ(list->item(list->count() - 1)->data(Qt::UserRole).toUuid(), s->rows().last().id);
        EXPECT_EQ(list->item(0)->data(Qt::UserRole).toUuid(), s->rows().first().id);
        EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum()) << "row " << i;
    }
}

TEST_F(IrcWidgetFixture, LiveChannelPicture)
{
    // The picture shows the port, so it needs this one; another program holding it is no fault of ours.
    IrcPeer peer({}, 46667);
    ASSERT_EQ(peer.start(), QString());
    if (peer.port() != 46667)
        GTEST_SKIP() << "port 46667 is busy; the picture would show another";
    IrcHub hub({{peer.certificate()}, {}});
    const QUuid id = QUuid::createUuid();
    const WidgetConfig config{
        {"host", "127.0.0.1"}, {"port", "46667"}, {"tls", "off"}, {"nick", "neo"}, {"channels", "#quorterm, #zion"}};

    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, theme.bgColor());
    frame.setPalette(palette);
    auto* widget = new IrcWidget(theme, &frame);
    widget->setContext(slot(&hub, id, config));
    widget->setGeometry(12, 12, 360, 320);
    frame.resize(384, 344);
    frame.show();

    const std::shared_ptr<IrcSession> neo = widget->ircSession();
    widget->pane()->connectButton()->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return neo->joined().size() == 2; }));
    IrcSession trinity(IrcConfig::resolve(
        {{"host", "127.0.0.1"}, {"port", "46667"}, {"tls", "off"}, {"nick", "trinity"}, {"channels", "#quorterm"}}));
    trinity.connect();
    const auto neoSaw = [&](const QString& text) {
        return TestLoop::waitUntil([&] {
            return std::any_of(neo->rows().cbegin(), neo->rows().cend(),
                               [&](const IrcTranscriptRow& r) { return r.text.contains(text); });
        });
    };
    ASSERT_TRUE(neoSaw(QStringLiteral("trinity!~trinity@127.0.0.1 JOIN")));
    trinity.sendPrivmsg(QStringLiteral("Wake up, Neo…"));
    ASSERT_TRUE(neoSaw(QStringLiteral("<trinity> Wake up, Neo…")));
    QTest::keyClicks(widget->pane()->input(), QStringLiteral("who are you?"));
    QTest::keyClick(widget->pane()->input(), Qt::Key_Return);
    EXPECT_EQ(neo->draft(), QString());
    trinity.sendPrivmsg(QStringLiteral("The Matrix has you."));
    ASSERT_TRUE(neoSaw(QStringLiteral("<trinity> The Matrix has you.")));
    QTest::keyClicks(widget->pane()->input(), QStringLiteral("follow the white rabbit"));
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("irc-live-channel"), QStringLiteral("ui-chat"));
    trinity.disconnect();
    hub.disconnectAll();
}
