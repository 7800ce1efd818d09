// The Grok panel against an HTTPS server on 127.0.0.1 that records each request: the exact wire request,
// the history of the last ten turns (error lines left out), the terminal context only after consent, the
// service's failures and a time-out as transcript lines, a widget closed while its request runs, the key
// kept to the keyring, and a reviewed picture. The key lives in the test session's own keyring.
#include "ui/chat/GrokBotWidget.h"

#include "../theme/Screenshot.h"
#include "core/base/Keychain.h"
#include "core/chat/GrokClient.h"
#include "core/chat/HttpPost.h"
#include "core/drawer/DrawerModel.h"
#include "core/shell/SessionContext.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "platform/SecretServiceStore.h"
#include "support/AllWidgetKinds.h"
#include "support/FeedHttpsServer.h"
#include "support/LayoutSettle.h"
#include "support/TestLoop.h"
#include "ui/kit/OutlineButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

const QString key = QStringLiteral("xai-TEST-\u00e9-7f3c9a");

QByteArray answerBody(const QString& content)
{
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}})
        .toJson(QJsonDocument::Compact);
}

// Every log line of the process while it lives.
QMutex logLock;
QStringList* logLines = nullptr;

struct LogCapture {
    QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        logLines = &lines;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            QMutexLocker lock(&logLock);
            if (logLines)
                logLines->append(text);
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        QMutexLocker lock(&logLock);
        logLines = nullptr;
    }
};

// The longest time the event loop went without turning while it lives, the wait still under way
// included: what a user would feel as a frozen window.
class LoopBeat {
public:
    LoopBeat()
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

class GrokBot : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!SecretServiceStore::serviceAnswers(&why))
            GTEST_SKIP() << "no secret service answers (" << why.toStdString() << "); run under scripts/test-env.sh";
        ASSERT_TRUE(keychain.set(GrokBotWidget::keyAccount, key));
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
        drawer = std::make_unique<DrawerModel>(*defaults, allWidgetRules());
        server = std::make_unique<FeedHttpsServer>([this](const QString& path) { return handler(path); });
    }
    void TearDown() override
    {
        widget.reset();
        keychain.set(GrokBotWidget::keyAccount, std::nullopt);
    }

    void make(int timeoutMs = 60000, WidgetConfig config = {})
    {
        GrokClient::Config c;
        c.baseURL = server->url(QString());
        c.timeoutMs = timeoutMs;
        c.extraCertificates = {server->certificate()};
        client = std::make_unique<GrokClient>(c);
        GrokBotWidget::Services services{client.get(), defaults.get(), [this](QWidget*) {
                                             ++asked;
                                             return agree;
                                         }};
        widget = std::make_unique<GrokBotWidget>(ThemeCatalog::originals().front(), services);
        WidgetContext context;
        context.widgetConfig = config;
        context.services.drawer = drawer.get();
        context.services.keychain = &keychain;
        widget->setContext(context);
        widget->setSession(&tab);
        widget->resize(320, 260);
        widget->show();
    }

    // Types `question`, presses Return and waits for the exchange to end.
    void ask(const QString& question)
    {
        const qsizetype before = widget->messages().size();
        widget->field()->setText(question);
        QTest::keyClick(widget->field(), Qt::Key_Return);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget->busy() && widget->messages().size() == before + 2; }))
            << question.toStdString();
    }

    QJsonArray sentMessages(int request = -1) const
    {
        const auto& r = server->requests[request < 0 ? server->requests.size() + request : request];
        return QJsonDocument::fromJson(r.body).object()["messages"].toArray();
    }
    static QJsonObject turn(const QString& role, const QString& content)
    {
        return QJsonObject{{"role", role}, {"content", content}};
    }

    FeedHttpsServer::Response handler(const QString&)
    {
        if (!replies.isEmpty())
            return replies.takeFirst();
        return {200, answerBody(QStringLiteral("answer %1").arg(server->requests.size()))};
    }

    // A service of this process alone, so parallel runs never see each other's key.
    Keychain keychain{Keychain::platformStores(),
                      Keychain::releaseService +
                          QStringLiteral(".grok-test-%1").arg(QCoreApplication::applicationPid())};
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<DrawerModel> drawer;
    std::unique_ptr<FeedHttpsServer> server;
    std::unique_ptr<GrokClient> client;
    SessionContext tab;
    std::unique_ptr<GrokBotWidget> widget;
    QList<FeedHttpsServer::Response> replies;
    int asked = 0;
    bool agree = false;
};

} // namespace

TEST_F(GrokBot, SendsTheExactRequestAndShowsTheAnswer)
{
    make(60000, {{"model", "  grok-3-mini "}});
    EXPECT_TRUE(widget->hasKey());
    EXPECT_EQ(widget->transcriptLines(), QStringList{"grok> ask about your session. \u23CE to send."});
    ask("  how do I list files?\n");

    ASSERT_EQ(server->requests.size(), 1);
    const FeedHttpsServer::Request& r = server->requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/chat/completions");
    EXPECT_EQ(r.header("Authorization"), "Bearer " + key.toUtf8());
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Cookie"), QByteArray());
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body.keys(), QStringList({"messages", "model", "stream"}));
    EXPECT_EQ(body["model"], "grok-3-mini");
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["messages"].toArray(),
              (QJsonArray{turn("system", GrokChat::systemPrompt), turn("user", "how do I list files?")}));

    EXPECT_EQ(widget->transcriptLines(), QStringList({"you> how do I list files?", "grok> answer 1"}));
    EXPECT_TRUE(widget->field()->text().isEmpty());
    EXPECT_TRUE(widget->sendButton()->isEnabled());
    EXPECT_FALSE(tab.toast()) << "nothing was shared";
}

TEST_F(GrokBot, HistoryIsTheLastTenTurnsWithoutErrorLines)
{
    make();
    replies = {{200, answerBody("a1")}, {500, "upstream broke"}};
    for (int i = 1; i <= 7; ++i)
        ask(QStringLiteral("q%1").arg(i));
    // q2's answer was an error line: it stays in the transcript but is never sent back as a turn.
    EXPECT_EQ(widget->messages()[3].text, "\u26A0 API error 500: upstream broke");
    EXPECT_TRUE(widget->messages()[3].error);

    ask("q8");
    QJsonArray expected{turn("system", GrokChat::systemPrompt)};
    // Real turns so far: q1 a1 q2 q3 answer3 q4 answer4 q5 answer5 q6 answer6 q7 answer7; the last ten.
    const QList<std::pair<QString, QString>> turns = {
        {"user", "q3"}, {"assistant", "answer 3"}, {"user", "q4"}, {"assistant", "answer 4"},
        {"user", "q5"}, {"assistant", "answer 5"}, {"user", "q6"}, {"assistant", "answer 6"},
        {"user", "q7"}, {"assistant", "answer 7"}};
    for (const auto& [role, content] : turns)
        expected.append(turn(role, content));
    expected.append(turn("user", "q8"));
    EXPECT_EQ(sentMessages(), expected);
    for (const auto& request : server->requests)
        EXPECT_FALSE(request.body.contains("upstream broke"));
}

TEST_F(GrokBot, TerminalContextGoesOutOnlyAfterConsent)
{
    int reads = 0;
    tab.setTerminalContext([&reads]() -> std::optional<QString> {
        ++reads;
        return QStringLiteral("$ cat notes\npassword=hunter2");
    });
    make();
    EXPECT_EQ(widget->screenButton()->text(), "Screen: OFF");
    EXPECT_TRUE(widget->sharedBadge()->isHidden());
    ask("plain");
    EXPECT_EQ(sentMessages().last(), turn("user", "plain"));
    EXPECT_EQ(reads, 0);

    agree = false;
    widget->screenButton()->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget->askingConsent(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(widget->shareScreen()) << "cancelled";
    ask("still plain");
    EXPECT_EQ(sentMessages().last(), turn("user", "still plain"));
    EXPECT_EQ(reads, 0);

    agree = true;
    widget->screenButton()->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget->askingConsent(); }));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(widget->shareScreen());
    EXPECT_EQ(defaults->object(GrokBotWidget::screenContextKey), QVariant(true));
    EXPECT_EQ(widget->screenButton()->text(), "Screen: ON");
    EXPECT_FALSE(widget->sharedBadge()->isHidden());

    ask("what is on screen?");
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(sentMessages().last(),
              turn("user", "Terminal context (from my QuorTerm session):\n```\n$ cat notes\npassword=hunter2\n```\n\n"
                           "what is on screen?"));
    EXPECT_EQ(widget->transcriptLines().mid(4, 1), QStringList{"you> what is on screen?  [screen shared]"});
    EXPECT_EQ(tab.toast(), GrokChat::sharedToast);

    // The next question's history holds the earlier one without its context.
    ask("and now?");
    const QJsonArray sent = sentMessages();
    EXPECT_EQ(sent[5], turn("user", "what is on screen?"));
    EXPECT_EQ(QJsonDocument(sent).toJson().count("hunter2"), 1) << "only the new question carries the context";

    // Off takes one click and asks nothing.
    widget->screenButton()->click();
    EXPECT_FALSE(widget->shareScreen());
    EXPECT_EQ(asked, 2);
    ask("off again");
    EXPECT_EQ(sentMessages().last(), turn("user", "off again"));
}

TEST_F(GrokBot, ServiceFailuresAndATimeOutBecomeLinesWithoutTheKey)
{
    LogCapture log;
    make(300);
    struct Case {
        const char* name;
        FeedHttpsServer::Response reply;
        QString line;
    };
    FeedHttpsServer::Response held;
    held.hold = true;
    const Case cases[] = {
        {"401",
         {401, R"({"error":{"message":"Incorrect API key provided"}})"},
         "grok> \u26A0 API error 401: Incorrect API key provided"},
        {"500", {500, QByteArray(250, 'e')}, "grok> \u26A0 API error 500: " + QString(200, 'e')},
        {"time-out", held, "grok> \u26A0 " + GrokClient::timedOut},
        {"answer after all", {200, answerBody("fine")}, "grok> fine"},
    };
    for (const Case& c : cases) {
        replies = {c.reply};
        ask(c.name);
        EXPECT_EQ(widget->transcriptLines().last(), c.line) << c.name;
    }
    for (const QString& line : widget->transcriptLines())
        EXPECT_FALSE(line.contains(key));
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(key)) << line.toStdString();
    QFile settings(defaults->fileName());
    if (defaults->sync() && settings.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(settings.readAll().contains(key.toUtf8()));
    }
}

TEST_F(GrokBot, AClosedWidgetDropsItsRequest)
{
    make();
    FeedHttpsServer::Response held;
    held.hold = true;
    replies = {held};
    widget->field()->setText("slow question");
    QTest::keyClick(widget->field(), Qt::Key_Return);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return server->heldOpen() == 1; }));
    EXPECT_TRUE(widget->busy());

    // A second submit while busy does nothing and keeps the text.
    widget->field()->setText("again");
    widget->send();
    EXPECT_EQ(widget->field()->text(), "again");
    EXPECT_EQ(widget->messages().size(), 1);

    widget.reset();
    // The connection is given up with the widget: there is nobody left to answer.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return server->heldOpen() == 0; }));
    EXPECT_EQ(server->answerHeld({200, answerBody("too late")}), 0);
    TestLoop::spin(50);

    // The shared client still serves the next widget.
    make();
    ask("next");
    EXPECT_EQ(widget->transcriptLines().last(), "grok> answer 2");
}

TEST_F(GrokBot, WithoutAKeyNothingIsSent)
{
    ASSERT_TRUE(keychain.set(GrokBotWidget::keyAccount, std::nullopt));
    make();
    EXPECT_FALSE(widget->hasKey());
    EXPECT_FALSE(widget->keyNotice()->isHidden());
    EXPECT_FALSE(widget->field()->isEnabled());
    EXPECT_FALSE(widget->sendButton()->isEnabled());
    EXPECT_EQ(widget->field()->placeholderText(), "Set API key in \u2699 first");

    // The slot form saves a key and announces it: the widget takes it up at once.
    ASSERT_TRUE(keychain.set(GrokBotWidget::keyAccount, key));
    drawer->noteSecretsChanged();
    EXPECT_TRUE(widget->hasKey());
    EXPECT_TRUE(widget->keyNotice()->isHidden());
    EXPECT_EQ(widget->field()->placeholderText(), "Ask Grok\u2026");

    // Removed behind the widget's back: the send finds no key, keeps the question and sends nothing.
    ASSERT_TRUE(keychain.set(GrokBotWidget::keyAccount, std::nullopt));
    widget->field()->setText("anyone?");
    widget->send();
    EXPECT_FALSE(widget->hasKey());
    EXPECT_EQ(widget->field()->text(), "anyone?");
    EXPECT_TRUE(widget->messages().isEmpty());
    widget->field()->setText("   ");
    widget->send();
    TestLoop::spin(50);
    EXPECT_TRUE(server->requests.isEmpty());
}

// A long answer keeps and shows its beginning with "…" and its length; it is read while the window keeps
// turning, and the next exchange costs no more than any other.
TEST_F(GrokBot, ALongAnswerIsCutAndTheWindowKeepsTurning)
{
    make();
    struct Case {
        const char* name;
        qsizetype length;
    };
    const Case cases[] = {{"200,000 characters", 200000}, {"20 MB", 20000000}};
    for (const Case& c : cases) {
        const QString answer = QStringLiteral("0123456789 ").repeated(c.length / 11 + 1).left(c.length);
        replies = {{200, answerBody(answer)}, {200, answerBody(QStringLiteral("short"))}};
        // From the moment the whole answer is in: the test's own server, on this thread, is no part of it.
        std::optional<LoopBeat> beat;
        const qsizetype before = widget->messages().size();
        widget->field()->setText(QString::fromLatin1(c.name));
        QTest::keyClick(widget->field(), Qt::Key_Return);
        const QList<HttpPost*> posts = client->findChildren<HttpPost*>();
        ASSERT_FALSE(posts.isEmpty());
        const QMetaObject::Connection arrived = QObject::connect(posts.last(), &HttpPost::finished, [&beat] {
            if (!beat)
                beat.emplace();
        });
        ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->messages().size() == before + 2; }, 120000)) << c.name;
        const QString kept = answer.left(GrokChat::recordCharacters) + QStringLiteral("… (%1 chars)").arg(c.length);
        // Compared whole, reported by their ends: a failure must not print megabytes.
        const QString& got = widget->messages().last().text;
        EXPECT_TRUE(got == kept) << c.name << ": " << got.size() << " characters, ending "
                                 << got.right(24).toStdString();
        EXPECT_TRUE(widget->transcriptLines().last() == QStringLiteral("grok> ") + kept)
            << c.name << ": " << widget->transcriptLines().last().right(24).toStdString();
        // The window went on: it was never held for anything like the seconds a full answer costs.
        ASSERT_TRUE(beat.has_value());
        EXPECT_LT(beat->longestMs(), 3000) << c.name;

        ask(QStringLiteral("and after %1?").arg(QString::fromLatin1(c.name)));
        EXPECT_EQ(widget->transcriptLines().last(), QStringLiteral("grok> short"));
        EXPECT_LT(beat->longestMs(), 3000) << c.name;
        QObject::disconnect(arrived);
    }
    EXPECT_LT(widget->transcript()->document()->characterCount(), 3 * GrokChat::recordCharacters);
}

// New lines go in at the end: what the user selected in the transcript stays selected.
TEST_F(GrokBot, TheTranscriptOnlyGrowsAtItsEnd)
{
    make();
    ask("first");
    QTextCursor selection(widget->transcript()->document());
    selection.setPosition(0);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    widget->transcript()->setTextCursor(selection);
    ASSERT_EQ(widget->transcript()->textCursor().selectedText(), QStringLiteral("you> "));
    ask("second");
    EXPECT_EQ(widget->transcript()->textCursor().selectedText(), QStringLiteral("you> "));
    EXPECT_EQ(widget->transcriptLines(),
              QStringList({"you> first", "grok> answer 1", "you> second", "grok> answer 2"}));
}

// The transcript keeps its last records; the oldest leave, the history sent follows what is kept.
TEST_F(GrokBot, TheTranscriptKeepsItsLastRecords)
{
    make();
    const int questions = int(GrokChat::transcriptLimit / 2) + 1;
    int answers = 0;
    QObject::connect(widget.get(), &GrokBotWidget::answered, [&answers] { ++answers; });
    for (int i = 1; i <= questions; ++i) {
        widget->field()->setText(QStringLiteral("q%1").arg(i));
        QTest::keyClick(widget->field(), Qt::Key_Return);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return answers == i; })) << i;
    }
    ASSERT_EQ(widget->messages().size(), GrokChat::transcriptLimit);
    EXPECT_EQ(widget->messages().first().text, QStringLiteral("q2"));
    const QStringList lines = widget->transcriptLines();
    ASSERT_EQ(lines.size(), GrokChat::transcriptLimit);
    EXPECT_EQ(lines.first(), QStringLiteral("you> q2"));
    EXPECT_EQ(lines.last(), QStringLiteral("grok> answer %1").arg(questions));
}

// A new theme changes no line of the document: the lines in view, and only those, take the new colours
// as they are drawn, so its cost follows the screen, not the history.
TEST_F(GrokBot, ANewThemeColoursTheLinesInViewAndChangesNoLine)
{
    constexpr int questions = 12;
    for (int i = 0; i < questions; ++i)
        replies << FeedHttpsServer::Response{200, answerBody(QString(3000, QChar(u'a' + i)))};
    make();
    for (int i = 0; i < questions; ++i)
        ask(QStringLiteral("q%1").arg(i));
    QTextDocument* document = widget->transcript()->document();
    const int blocks = document->blockCount();
    ASSERT_EQ(blocks, 2 * questions);
    int changed = 0;
    QObject::connect(document, &QTextDocument::contentsChange,
                     [&](int, int removed, int added) { changed += removed + added; });
    const CyberTheme next = ThemeCatalog::originals().at(1);
    ASSERT_FALSE(next.secondaryColor() == ThemeCatalog::originals().front().secondaryColor());
    widget->setTheme(next);
    EXPECT_EQ(changed, 0);

    const auto colours = [&] {
        QMap<int, QColor> byBlock;
        for (const QTextEdit::ExtraSelection& line : widget->transcript()->extraSelections())
            byBlock.insert(line.cursor.block().blockNumber(), line.format.foreground().color());
        return byBlock;
    };
    // At the end: the last answer is in view, in the new primary colour; far fewer lines than the document.
    QMap<int, QColor> shown = colours();
    ASSERT_TRUE(shown.contains(blocks - 1));
    EXPECT_EQ(shown[blocks - 1], next.primaryColor());
    EXPECT_LT(shown.size(), blocks / 2);
    // Scrolled to the top: the first question is coloured as a question of the new theme.
    widget->transcript()->verticalScrollBar()->setValue(0);
    shown = colours();
    ASSERT_TRUE(shown.contains(0));
    EXPECT_EQ(shown[0], next.secondaryColor());
    EXPECT_FALSE(shown.contains(blocks - 1));
    EXPECT_EQ(changed, 0);
}

TEST_F(GrokBot, Picture)
{
    tab.setTerminalContext([] { return std::optional<QString>("$ uptime"); });
    defaults->set(GrokBotWidget::screenContextKey, true);
    replies = {{200, answerBody("Try `ss -tlnp` to see which process listens on each port.")},
               {401, R"({"error":{"message":"Incorrect API key provided"}})"}};
    make();
    ask("which ports are open?");
    ask("and who owns them?");
    widget->field()->setText("thanks");
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, ThemeCatalog::originals().front().bgColor());
    frame.setPalette(palette);
    widget->setParent(&frame);
    widget->setGeometry(12, 12, 340, 260);
    frame.resize(364, 284);
    frame.show();
    TestLoop::settle(frame);
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("grok-bot"), QStringLiteral("ui-chat"));
    widget->setParent(nullptr);
}
