// The wire panel with three feeds, the middle one a server that drips its answer a byte every 100 ms
// (about 40 s in all): how long until the first headlines show, and until the fetch has settled.
//
//   QT_QPA_PLATFORM=offscreen build/bench/wire_drip_bench
#include "core/theme/ThemeCatalog.h"
#include "support/FeedHttpsServer.h"
#include "ui/chat/NightCityWireWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Times a feed widget against a local HTTPS server by pumping Qt events by hand and polling the
// widget's live headlines. The clock runs from just before the widget gets its feeds until the
// first title of /b is live, or until 120 s have passed.
QByteArray rss(const QStringList& titles)
{
    QByteArray xml = "<rss><channel>";
    for (const QString& t : titles)
        xml += "<item><title>" + t.toUtf8() + "</title></item>";
    return xml + "</channel></rss>";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FeedHttpsServer server([](const QString& path) -> FeedHttpsServer::Response {
        if (path == "/drip") {
            // Leading spaces pad the body to 400 bytes: the markup takes 62, so 338 spaces come
            // first, and 400 bytes at 100 ms each make 40 s.
            FeedHttpsServer::Response drip{200, QByteArray(400 - rss({"Late"}).size(), ' ') + rss({"Late"})};
            drip.dripMs = 100;
            return drip;
        }
        return {200, rss({path + " one", path + " two"})};
    });
    // Declared before the widget, which holds a pointer to it, so that it is destroyed after the
    // widget.
    WireFetcher fetcher({server.certificate()});
    NightCityWireWidget widget(
        ThemeCatalog::originals().front(), [] { return QDateTime::currentDateTimeUtc(); }, &fetcher);
    const QString feeds =
        server.url("/a").toString() + "," + server.url("/drip").toString() + "," + server.url("/b").toString();
    WidgetContext context;
    context.widgetsActive = true;
    context.widgetConfig = {{"mode", "feeds"}, {"feeds", feeds}};
    QElapsedTimer clock;
    clock.start();
    widget.setContext(context);
    widget.show();
    // Negative means no headline seen yet; if none ever shows, the report prints -0.00 s.
    qint64 first = -1;
    while (clock.elapsed() < 120000) {
        // Handles pending events for at most 5 ms and returns at once when there are none, so the
        // loop spins instead of sleeping.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (first < 0 && !widget.live().isEmpty())
            first = clock.elapsed();
        if (widget.live().contains(QStringLiteral("/b one")))
            break;
    }
    std::printf("first headlines after %.2f s; settled after %.2f s with %lld headlines and %lld error lines\n",
                first / 1000.0, clock.elapsed() / 1000.0, static_cast<long long>(widget.live().size()),
                static_cast<long long>(widget.errors().size()));
    return 0;
}
