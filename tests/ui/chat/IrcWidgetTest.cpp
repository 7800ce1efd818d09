// The IRC widget over its slot's session: one session per slot id from the application's hub, a pane
// that keeps nothing of its own, a transcript that keeps following past the row cap, and a reviewed
// picture of a live channel on a private ngircd at 127.0.0.1.
#include "ui/chat/IrcWidget.h"

#include "../theme/Screenshot.h"
#include "core/base/Keychain.h"
#include "core/chat/IrcHub.h"
#include "core/chat/IrcSession.h"
#include "core/shell/FakeKeychainStore.h"
#include "core/theme/ThemeCatalog.h"
#include "support/IrcPeer.h"
#include "support/TestLoop.h"
#include "ui/chat/IrcSessionPane.h"
#include "ui/chat/IrcTranscriptView.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
// Registered while statics are initialised, so gtest sets the environment up before the first
// test; gtest owns the object and deletes it.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// gtest builds a new fixture for each test, so keychain entries and sessions made through it are
// not carried into the next one.
struct IrcWidgetFixture : ::testing::Test, FakeKeychains {
    const CyberTheme theme = ThemeCatalog::originals().front();

    // Builds what a widget receives at one evaluation of its settings; calling setContext() again
    // with another config plays the part of an edit. The hub may be null and the id absent, in
    // which case the widget runs a session of its own.
    WidgetContext slot(IrcHub* hub, std::optional<QUuid> id, const WidgetConfig& config = {})
    {
        WidgetContext c;
        c.widgetConfig = config;
        c.widgetSlotID = id;
        c.services.ircHub = hub;
        c.services.keychain = &keychain;
        return c;
    }

    // The transcript shows the session's rows, newest last (it catches up once a frame).
    static bool caughtUp(IrcTranscriptView* view, const IrcSession& s)
    {
        // The count alone is not enough: at the row cap a new row pushes out the oldest and the
        // count stays the same, so only the last id tells that the view has moved on. The empty
        // check comes first because last() needs a row.
        return TestLoop::waitUntil([&] {
            return view->count() == s.rows().size() &&
                   (s.rows().isEmpty() || view->rowId(view->count() - 1) == s.rows().last().id);
        });
    }
};

} // namespace

// Two widgets with the same slot id must get the very same session object from the hub, so
// whatever one pane changes shows in the other without any copying between them.
TEST_F(IrcWidgetFixture, PanesOfOneSlotShareOneUnconnectedSession)
{
    IrcHub hub({.keychain = &keychain});
    const QUuid id = QUuid::createUuid();
    IrcWidget a(theme), b(theme);
    a.setContext(slot(&hub, id));
    b.setContext(slot(&hub, id));
    ASSERT_EQ(a.ircSession(), b.ircSession());
    EXPECT_EQ(hub.sessionCount(), 1);
    EXPECT_EQ(a.ircSession()->state(), IrcConnectionState::idle);
    // The config is empty here, so identity, chip and note all come from the defaults.
    EXPECT_EQ(a.pane()->identityText(), QStringLiteral("quorterm @ irc.libera.chat:6697"));
    EXPECT_EQ(a.pane()->chipTexts(), QStringList{"#quorterm"});
    EXPECT_EQ(a.pane()->passwordNote(), QStringLiteral("pass in keyring · no DCC/scripts"));

    // Typing reaches the session at once; the other pane shows the same draft.
    QTest::keyClicks(a.pane()->input(), QStringLiteral("hi"));
    EXPECT_EQ(a.ircSession()->draft(), QStringLiteral("hi"));
    EXPECT_EQ(b.pane()->input()->text(), QStringLiteral("hi"));

    // A changed channel list reaches the session at the next evaluation.
    a.setContext(slot(&hub, id, {{"channels", "#Lobby, #b"}}));
    // The active channel was #quorterm, which the new list lacks, so the first listed one takes
    // over.
    EXPECT_EQ(a.ircSession()->activeChannel(), QStringLiteral("#Lobby"));
    EXPECT_EQ(a.pane()->chipTexts(), (QStringList{"#Lobby", "#b"}));
    // Selects with another spelling than the settings use: the session takes "#lobby", while the
    // chip is still found, and marked, as "#Lobby".
    a.ircSession()->selectChannel(QStringLiteral("#lobby"));
    ASSERT_NE(a.pane()->chip(QStringLiteral("#Lobby")), nullptr);
    EXPECT_TRUE(a.pane()->chip(QStringLiteral("#Lobby"))->property("selected").toBool()); // case ignored
    a.pane()->chip(QStringLiteral("#b"))->click();
    EXPECT_EQ(a.ircSession()->activeChannel(), QStringLiteral("#b"));
}

// A server names the channels: a look-alike it forces the user into (a bidi override, an escape) gets no
// chip, the chips show the settings' own names, and an "&" shows as written rather than giving the chip a
// keyboard shortcut.
TEST_F(IrcWidgetFixture, ChannelChipsShowAServersNamesCleanWithoutShortcuts)
{
    IrcHub hub({.keychain = &keychain});
    IrcWidget w(theme);
    // Without the override character this reads "#fakedrow", exactly a channel in the settings
    // below, so a pane that merely stripped such characters would show two chips that look alike.
    const QString reversed = QStringLiteral(u"#fake\u202Edrow");
    // Here the whole escape sequence has to go to leave "&bad", the other configured name.
    const QString escaped = QStringLiteral(u"&b\x1b[31mad");
    const QString bad = QStringLiteral("&bad");
    w.setContext(slot(&hub, QUuid::createUuid(), {{"channels", "#fakedrow, &bad"}}));
    // Lines are handed straight to the session, so no server or connection is needed.
    for (const QString& channel : {reversed, escaped, bad})
        w.ircSession()->handleServerLine(QStringLiteral(":me!u@h JOIN :") + channel);
    TestLoop::flush();
    EXPECT_EQ(w.pane()->chip(reversed), nullptr);
    EXPECT_EQ(w.pane()->chip(escaped), nullptr);
    // Goes over every button in the pane, so a forced name would also be caught under a chip that
    // the two lookups above missed.
    for (const QPushButton* chip : w.pane()->findChildren<QPushButton*>())
        for (const QChar c : chip->text())
            EXPECT_FALSE(c == u'\x1b' || c == QChar(0x202E)) << chip->text().toStdString();
    ASSERT_NE(w.pane()->chip(bad), nullptr);
    // Qt draws "&&" on a button as one ampersand; a single one would turn the "b" after it into a
    // shortcut.
    EXPECT_EQ(w.pane()->chip(bad)->text(), QStringLiteral("&&bad"));
    EXPECT_TRUE(QKeySequence::mnemonic(w.pane()->chip(bad)->text()).isEmpty());
    // The doubled ampersand belongs to the label only: the click must select "&bad", not "&&bad".
    w.pane()->chip(bad)->click();
    EXPECT_EQ(w.ircSession()->activeChannel(), bad) << "the chip still selects the channel it stands for";
}

// With no slot id there is no key to share a session under, so the widget has to hold one itself
// and carry it over from one evaluation to the next.
TEST_F(IrcWidgetFixture, WithoutASlotTheWidgetKeepsItsOwnSession)
{
    IrcHub hub({.keychain = &keychain});
    IrcWidget w(theme);
    w.setContext(slot(&hub, std::nullopt));
    const std::shared_ptr<IrcSession> first = w.ircSession();
    w.setContext(slot(&hub, std::nullopt, {{"nick", "trinity"}}));
    EXPECT_EQ(w.ircSession(), first); // not a new session per evaluation
    EXPECT_EQ(hub.sessionCount(), 0); // and nothing left behind in the hub
    // The changed nick was applied to the existing session, which is why the pointer could stay
    // the same.
    EXPECT_EQ(first->liveNick(), QStringLiteral("trinity"));
}

TEST_F(IrcWidgetFixture, TranscriptFollowsNewRowsPastTheCap)
{
    IrcWidget w(theme);
    w.setContext(slot(nullptr, std::nullopt));
    w.resize(320, 260);
    w.show();
    const std::shared_ptr<IrcSession> s = w.ircSession();
    IrcTranscriptView* list = w.pane()->transcript();
    // detach() is called only for the rows it writes: the transcript has to be full before the
    // loop below, and the assertions after this confirm that it is.
    for (int i = 0; i < IrcConfig::maxScrollback; ++i)
        s->detach();
    ASSERT_TRUE(caughtUp(list, *s));
    ASSERT_EQ(list->count(), IrcConfig::maxScrollback);
    // At the cap each added row drops the oldest, so neither count changes. The ids at both ends
    // show that the view dropped and added the same rows as the session.
    for (int i = 0; i < 3; ++i) {
        list->verticalScrollBar()->setValue(0); // the user scrolled up; a new row brings the view back
        s->handleServerLine(QStringLiteral(":trin!t@h PRIVMSG #quorterm :row %1").arg(i));
        ASSERT_TRUE(caughtUp(list, *s));
        EXPECT_EQ(s->rows().size(), IrcConfig::maxScrollback);
        ASSERT_EQ(list->count(), IrcConfig::maxScrollback);
        EXPECT_EQ(list->rowId(list->count() - 1), s->rows().last().id);
        EXPECT_EQ(list->rowId(0), s->rows().first().id);
        EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum()) << "row " << i;
    }
}

// Compares the view's running count of row layouts before and after adding rows to a full
// transcript. Sixty new rows must cost exactly 60 layouts; laying everything out again each time
// would cost 60 times the row cap.
TEST_F(IrcWidgetFixture, ANewRowIsLaidOutAloneHoweverLongTheTranscript)
{
    IrcWidget w(theme);
    w.setContext(slot(nullptr, std::nullopt));
    w.resize(320, 260);
    w.show();
    const std::shared_ptr<IrcSession> s = w.ircSession();
    IrcTranscriptView* view = w.pane()->transcript();
    for (int i = 0; i < IrcConfig::maxScrollback; ++i)
        s->handleServerLine(QStringLiteral(":trin!t@h PRIVMSG #quorterm :warm-up %1 🐇 with some words to wrap").arg(i));
    ASSERT_TRUE(caughtUp(view, *s));
    // Read only once the view has caught up, or layouts still due for the warm-up rows would be
    // counted with the new ones.
    const qint64 before = view->layouts();
    constexpr int added = 60;
    for (int i = 0; i < added; ++i) {
        s->handleServerLine(QStringLiteral(":trin!t@h PRIVMSG #quorterm :row %1 🐇").arg(i));
        ASSERT_TRUE(caughtUp(view, *s)); // a frame between rows: the worst case for the view
    }
    EXPECT_EQ(view->layouts() - before, added); // not the whole transcript again per row
}

// A new theme changes only the colours the rows are drawn in: none is laid out again, and none leaves.
TEST_F(IrcWidgetFixture, ANewThemeLaysOutNoRow)
{
    IrcWidget w(theme);
    w.setContext(slot(nullptr, std::nullopt));
    w.resize(320, 260);
    w.show();
    const std::shared_ptr<IrcSession> s = w.ircSession();
    IrcTranscriptView* view = w.pane()->transcript();
    // Each row is 2000 copies of one letter with no space to break at, so it wraps over many lines
    // and the rows are costly to lay out.
    for (int i = 0; i < IrcConfig::maxScrollback; ++i)
        s->handleServerLine(QStringLiteral(":trin!t@h PRIVMSG #quorterm :") +
                            QString(2000, QChar(char16_t(u'a' + i % 26))));
    ASSERT_TRUE(caughtUp(view, *s));
    const qint64 before = view->layouts();
    const CyberTheme next = ThemeCatalog::originals().at(1);
    // If both themes had the same text colour, the switch would change nothing and the test would
    // prove nothing.
    ASSERT_FALSE(next.fgColor() == theme.fgColor());
    w.setTheme(next);
    // Lets pending paints and updates run first, so a layout they caused would show in the count.
    QApplication::processEvents();
    EXPECT_EQ(view->layouts(), before);
    EXPECT_EQ(view->count(), IrcConfig::maxScrollback);
}

// Lays out each row's text a second time with a plain QTextLayout and expects the view to give the
// row that same height, at a wide, a narrow and a middle width.
TEST_F(IrcWidgetFixture, WrappedRowsTakeTheirHeightAtEveryWidth)
{
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, theme.bgColor());
    frame.setPalette(palette);
    // The frame is the parent and deletes the widget when the test ends.
    auto* w = new IrcWidget(theme, &frame);
    w->setContext(slot(nullptr, std::nullopt));
    w->setGeometry(8, 8, 380, 300);
    frame.resize(396, 316);
    frame.show();
    const std::shared_ptr<IrcSession> s = w->ircSession();
    IrcTranscriptView* view = w->pane()->transcript();
    for (const char* line :
         {":trin!t@h PRIVMSG #quorterm :short one",
          ":trin!t@h PRIVMSG #quorterm :a long row that has to wrap over several lines once the panel narrows 🐇🐇",
          ":morpheus!m@h PRIVMSG #quorterm :https://example.com/a/very/long/address/without/any/space/in/it/at/all",
          ":srv NOTICE * :*** the last row, wrapped too when the panel is narrow enough"})
        s->handleServerLine(QString::fromUtf8(line));
    ASSERT_TRUE(caughtUp(view, *s));
    // Narrow first, then wider again: rows have to grow at 200 and shrink back at 300, so a height
    // kept from the previous width fails.
    for (const int width : {380, 200, 300}) {
        SCOPED_TRACE(width);
        w->resize(width, 300);
        frame.resize(width + 16, 316);
        TestLoop::flush();
        // Text leaves room for the scroll bar even while the bar is hidden, so rows do not wrap
        // anew when it appears. With a 10 px bar, a 300 px viewport without it gives 290; with the
        // bar shown the viewport is already the narrower one and nothing is taken off.
        const int room = view->viewport()->width() -
                         (view->verticalScrollBar()->isVisible() ? 0 : view->verticalScrollBar()->sizeHint().width());
        for (int i = 0; i < view->count(); ++i) {
            // As tall as the text needs at this width: never cut, never a blank line under it.
            QTextLayout layout(view->rowText(i), view->font());
            QTextOption option;
            // Must match the view's own wrapping: the long address has no spaces and can only be
            // broken inside the word.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            qreal height = 0;
            layout.beginLayout();
            // createLine() returns an invalid line once the text is used up, which ends the loop.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(room);
                height += line.height();
            }
            layout.endLayout();
            // Line heights may be fractions and the sum is rounded up, so 43.5 asks for a row of
            // 44.
            EXPECT_EQ(view->rowRect(i).height(), int(std::ceil(height))) << view->rowText(i).toStdString();
            if (i > 0) { // never over the row above
                // QRect::bottom() is top + height - 1, so rows that touch still pass: a 15 px row
                // at 0 ends at 14 and the next may start at 15.
                EXPECT_GT(view->rowRect(i).top(), view->rowRect(i - 1).bottom());
            }
        }
    }
    // The loop ended at 300, so the narrow size is set again for the picture.
    w->resize(200, 300);
    frame.resize(216, 316);
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("irc-transcript-narrowed"),
                              QStringLiteral("ui-chat"));
}

// The password note reads whole at any panel width: beside the buttons when it fits, under them otherwise,
// never cut short of the host and never drawn over a button.
TEST_F(IrcWidgetFixture, PasswordNoteShowsTheWholeHost)
{
    IrcHub hub({.keychain = &keychain});
    const WidgetConfig config{{"host", "irc.example-network.org"}};
    // Saved before setContext() and under the same resolved config, because the note is read right
    // after it and has to name this host.
    ASSERT_TRUE(IrcConfig::savePassword(keychain, QStringLiteral("pw"), IrcConfig::resolve(config)));
    IrcWidget w(theme);
    w.setContext(slot(&hub, QUuid::createUuid(), config));
    const QString note = QStringLiteral("pass saved for irc.example-network.org");
    ASSERT_EQ(w.pane()->passwordNote(), note);
    w.show();
    for (const int width : {600, 380, 300, 200}) {
        SCOPED_TRACE(width);
        w.resize(width, 300);
        TestLoop::flush();
        // Collects labels by their text, and exactly one may be visible at each width, so the note
        // can neither vanish nor appear both beside and under the buttons.
        QList<QLabel*> shown;
        for (QLabel* label : w.pane()->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(QStringLiteral("pass ")))
                shown << label;
        ASSERT_EQ(shown.size(), 1);
        const QLabel* label = shown.front();
        // Broken between words when one line is too short for it, each line whole.
        const QStringList lines = label->text().split(u'\n');
        // Line breaks may only stand where the note has spaces: joining the lines with spaces
        // gives the note back, which fails if a word was split or shortened.
        EXPECT_EQ(lines.join(u' '), note);
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        EXPECT_LE(widest, label->width());
        // Enough height for all the lines; the check before it covers only the width.
        EXPECT_GE(label->height(), label->sizeHint().height());
        const QRect box(label->mapTo(w.pane(), QPoint()), label->size());
        EXPECT_TRUE(w.pane()->rect().contains(box));
        // The label can be larger than its text. This is the rectangle the words themselves take
        // up under the label's alignment, so an empty part of the label may reach a button but the
        // text may not.
        const QRect text =
            QStyle::alignedRect(Qt::LeftToRight, label->alignment(), {widest, label->sizeHint().height()}, box);
        for (const QPushButton* button :
             {w.pane()->connectButton(), w.pane()->detachButton(), w.pane()->disconnectButton()})
            EXPECT_FALSE(text.intersects(QRect(button->mapTo(w.pane(), QPoint()), button->size())))
                << button->text().toStdString();
    }
}

// Taking a channel out of the settings removes its chip and moves the selection, even though the
// session had joined that channel.
TEST_F(IrcWidgetFixture, ChipsFollowTheSettings)
{
    IrcHub hub({.keychain = &keychain});
    const QUuid id = QUuid::createUuid();
    IrcWidget w(theme);
    w.setContext(slot(&hub, id, {{"channels", "#a, #b"}}));
    const std::shared_ptr<IrcSession> s = w.ircSession();
    s->handleServerLine(QStringLiteral(":quorterm!q@h JOIN #a"));
    s->handleServerLine(QStringLiteral(":quorterm!q@h JOIN #b"));
    EXPECT_EQ(w.pane()->chipTexts(), (QStringList{"#a", "#b"}));
    // Selects the channel that is about to be removed, so the active channel has to change along
    // with the chips.
    w.pane()->chip(QStringLiteral("#b"))->click();
    ASSERT_EQ(s->activeChannel(), QStringLiteral("#b"));

    // #b taken out of the settings: no chip for it, and lines typed now go to #a.
    w.setContext(slot(&hub, id, {{"channels", "#a"}}));
    EXPECT_EQ(w.pane()->chipTexts(), QStringList{"#a"});
    EXPECT_EQ(w.pane()->chip(QStringLiteral("#b")), nullptr);
    EXPECT_EQ(s->activeChannel(), QStringLiteral("#a"));
    // Still only #a after the server names #b again.
    s->handleServerLine(QStringLiteral(":trin!t@h PRIVMSG #b :still here"));
    EXPECT_EQ(w.pane()->chipTexts(), QStringList{"#a"});
}

// disconnectAll() also makes the hub forget its sessions. Connecting again must therefore fetch a
// new session from the hub; reviving the old one would leave a connection the hub no longer knows
// and could not stop.
TEST_F(IrcWidgetFixture, ConnectAfterDisconnectAllAsksTheHubAgain)
{
    IrcPeer peer;
    // start() returns an error text, empty on success; port() is read after it for the widget's
    // settings.
    ASSERT_EQ(peer.start(), QString());
    IrcHub hub({{peer.certificate()}, {}, &keychain});
    const QUuid id = QUuid::createUuid();
    IrcWidget w(theme);
    w.setContext(slot(&hub, id,
                      {{"host", "127.0.0.1"},
                       {"port", QString::number(peer.port())},
                       {"tls", "off"},
                       {"nick", "switch"},
                       {"channels", "#quorterm"}}));
    const auto open = [&](const std::shared_ptr<IrcSession>& s) {
        return TestLoop::waitUntil([&] { return s->state() == IrcConnectionState::open; });
    };
    // Holding the pointer keeps the old session alive after the hub lets go of it, so its state
    // can still be checked below.
    const std::shared_ptr<IrcSession> first = w.ircSession();
    w.pane()->connectButton()->click();
    ASSERT_TRUE(open(first));

    hub.disconnectAll();
    EXPECT_EQ(first->state(), IrcConnectionState::idle);
    w.pane()->connectButton()->click();
    const std::shared_ptr<IrcSession> second = w.ircSession();
    EXPECT_NE(second, first);
    EXPECT_EQ(first->state(), IrcConnectionState::idle); // the old one stays down
    EXPECT_EQ(hub.sessionCount(), 1);
    // Hub, widget and pane must all hold the new session; a pane left on the old one would show
    // and drive a dead connection.
    EXPECT_EQ(hub.find(id), second);
    EXPECT_EQ(w.pane()->session(), second);
    ASSERT_TRUE(open(second));

    // The hub can stop it again.
    hub.disconnectAll();
    EXPECT_EQ(second->state(), IrcConnectionState::idle);
    EXPECT_EQ(hub.sessionCount(), 0);
}

TEST_F(IrcWidgetFixture, LiveChannelPicture)
{
    // The picture shows the port, so it needs this one; another program holding it is no fault of ours.
    IrcPeer peer({}, 46667);
    ASSERT_EQ(peer.start(), QString());
    // A peer can start on another port than the one asked for, so the port is checked separately,
    // and the test is skipped rather than failed.
    if (peer.port() != 46667)
        GTEST_SKIP() << "port 46667 is busy; the picture would show another";
    IrcHub hub({{peer.certificate()}, {}, &keychain});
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
    // Both channels must be joined before trinity connects; otherwise her join could come before
    // neo's own rows, or be missed, and the picture would differ.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return neo->joined().size() == 2; }));
    // A bare session outside the hub, acting as the other user on the same server.
    IrcSession trinity(IrcConfig::resolve(
        {{"host", "127.0.0.1"}, {"port", "46667"}, {"tls", "off"}, {"nick", "trinity"}, {"channels", "#quorterm"}}));
    trinity.connect();
    // Waits until some row of neo's contains the text. The two clients use separate connections,
    // so these waits are what puts the rows in a fixed order.
    const auto neoSaw = [&](const QString& text) {
        return TestLoop::waitUntil([&] {
            return std::any_of(neo->rows().cbegin(), neo->rows().cend(),
                               [&](const IrcTranscriptRow& r) { return r.text.contains(text); });
        });
    };
    // Once neo has seen her join, she is in the channel and her message can reach it.
    ASSERT_TRUE(neoSaw(QStringLiteral("trinity!~trinity@127.0.0.1 JOIN")));
    trinity.sendPrivmsg(QStringLiteral("Wake up, Neo…"));
    ASSERT_TRUE(neoSaw(QStringLiteral("<trinity> Wake up, Neo…")));
    QTest::keyClicks(widget->pane()->input(), QStringLiteral("who are you?"));
    QTest::keyClick(widget->pane()->input(), Qt::Key_Return);
    // Return sent the line and emptied the draft, leaving the field free for the next text.
    EXPECT_EQ(neo->draft(), QString());
    trinity.sendPrivmsg(QStringLiteral("The Matrix has you."));
    ASSERT_TRUE(neoSaw(QStringLiteral("<trinity> The Matrix has you.")));
    // Left unsent on purpose: the picture shows a draft in the input field.
    QTest::keyClicks(widget->pane()->input(), QStringLiteral("follow the white rabbit"));
    // The view follows the session once a frame, so the newest rows have to be in it before the
    // frame is grabbed.
    ASSERT_TRUE(caughtUp(widget->pane()->transcript(), *neo));
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("irc-live-channel"), QStringLiteral("ui-chat"));
    // The hub does not know this session, so disconnectAll() would not end it.
    trinity.disconnect();
    hub.disconnectAll();
}
