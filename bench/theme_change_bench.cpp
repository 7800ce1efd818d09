// A theme change with long transcripts: a Grok panel holding 200 long answers (from an HTTPS server on
// 127.0.0.1, the real exchange) and an IRC panel holding 400 rows of 8 KiB. Each pick of a theme is timed
// from the call to the end of the repaint it causes, as the window would feel it; the worst and the median
// of the picks are printed per panel.
//
//   QT_QPA_PLATFORM=offscreen build/bench/theme_change_bench [answers] [characters] [picks]
#include "core/chat/GrokClient.h"
#include "core/chat/IrcSession.h"
#include "core/drawer/DrawerModel.h"
#include "core/shell/FakeKeychainStore.h"
#include "core/shell/SessionContext.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "support/FeedHttpsServer.h"
#include "ui/chat/GrokBotWidget.h"
#include "ui/chat/IrcSessionPane.h"
#include "ui/chat/IrcTranscriptView.h"
#include "ui/chat/IrcWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Worst and median milliseconds of `picks` theme changes of `widget`, each until `shown` holds again (the
// panel shows its whole transcript), with its repaint.
void measure(const char* name, CyberWidget& widget, int picks, const std::function<bool()>& shown)
{
    std::vector<double> took;
    for (int i = 0; i < picks; ++i) {
        const CyberTheme& theme = ThemeCatalog::originals().at((i + 1) % ThemeCatalog::originals().size());
        QElapsedTimer clock;
        clock.start();
        widget.setTheme(theme);
        QCoreApplication::processEvents();
        while (!shown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        widget.repaint();
        took.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(took.begin(), took.end());
    std::printf("%s: %d picks, worst %.1f ms, median %.1f ms\n", name, picks, took.back(), took[took.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int answers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int characters = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    const int picks = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;

    const QJsonObject message{
        {"role", "assistant"},
        {"content", QStringLiteral("a long answer, word after word ").repeated(characters / 31 + 1).left(characters)}};
    const QByteArray body = QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}})
                                .toJson(QJsonDocument::Compact);
    FeedHttpsServer server([&body](const QString&) {
        FeedHttpsServer::Response r{200, body};
        r.contentType = "application/json";
        return r;
    });
    GrokClient::Config config;
    config.baseURL = server.url(QString());
    config.extraCertificates = {server.certificate()};
    GrokClient client(config);

    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    DrawerModel drawer(defaults, allWidgetRules());
    FakeKeychains keys;
    keys.keychain.set(GrokBotWidget::keyAccount, QStringLiteral("key"));
    SessionContext tab;

    GrokBotWidget grok(ThemeCatalog::originals().front(), GrokBotWidget::Services{&client, &defaults, {}});
    WidgetContext context;
    context.services.drawer = &drawer;
    context.services.keychain = &keys.keychain;
    grok.setContext(context);
    grok.setSession(&tab);
    grok.resize(340, 420);
    grok.show();
    QElapsedTimer filling;
    filling.start();
    for (int i = 0; i < answers; ++i) {
        grok.field()->setText(QStringLiteral("question %1").arg(i));
        grok.send();
        while (grok.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("grok: %lld records of which %d answers of %d characters (%lld ms to fill)\n",
                static_cast<long long>(grok.messages().size()), answers, characters,
                static_cast<long long>(filling.elapsed()));
    measure("grok theme change", grok, picks, [] { return true; });
    grok.hide();

    IrcWidget irc(ThemeCatalog::originals().front());
    irc.setContext(WidgetContext{});
    irc.resize(340, 420);
    irc.show();
    const std::shared_ptr<IrcSession> session = irc.ircSession();
    for (int i = 0; i < IrcConfig::maxScrollback; ++i)
        session->handleServerLine(QStringLiteral(":trin!t@h PRIVMSG #a :") +
                                  QStringLiteral("words to wrap ").repeated(8000 / 14));
    IrcTranscriptView* view = irc.pane()->transcript();
    while (view->count() < IrcConfig::maxScrollback)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("irc: %d rows of %lld characters\n", view->count(),
                static_cast<long long>(session->rows().last().text.size()));
    measure("irc theme change", irc, picks, [view] { return view->count() == IrcConfig::maxScrollback; });
    return 0;
}
