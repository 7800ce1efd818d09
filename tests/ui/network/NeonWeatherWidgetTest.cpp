// The weather widget against a local forecast server: readings, failures, the refresh rules and the
// picture. The real service is never contacted.
#include "ui/network/NeonWeatherWidget.h"

#include "../theme/Screenshot.h"
#include "NetworkUiSupport.h"
#include "support/AllWidgetKinds.h"
#include "support/DrawnText.h"
#include "support/LocalHttpServer.h"
#include "ui/widgetkit/Poller.h"

#include <QFile>
#include <QTimer>

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(QUORTERM_FIXTURES "/weather/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A widget fetching from a local server that answers with `response` until told otherwise.
struct Weather {
    LocalHttpServer server;
    LocalHttpServer::Response response{200, fixture("forecast.json")};
    int fetches = 0;
    std::unique_ptr<NetworkUi::Shown<NeonWeatherWidget>> shown;

    explicit Weather(const WidgetConfig& config, bool active = true)
    {
        server.setHandler([this](const QString&) { return response; });
        shown = std::make_unique<NetworkUi::Shown<NeonWeatherWidget>>(
            new NeonWeatherWidget(NetworkUi::theme(), nullptr, server.url()), config, active, QSize(340, 170));
        QObject::connect(widget(), &NeonWeatherWidget::fetched, [this] { ++fetches; });
    }
    NeonWeatherWidget* widget() const { return shown->widget; }
    bool waitFetches(int n)
    {
        return TestLoop::waitUntil([&] { return fetches >= n; });
    }
};

} // namespace

TEST(NeonWeatherWidget, IsTheViewOfItsKind)
{
    const auto view = DrawerViews::view(WidgetKind(u"weather"), NetworkUi::theme());
    EXPECT_TRUE(qobject_cast<NeonWeatherWidget*>(view.get()));
}

TEST(NeonWeatherWidget, ShowsAGoodAnswer)
{
    Weather w({{"label", "denver"}});
    ASSERT_TRUE(w.waitFetches(1));
    EXPECT_EQ(w.widget()->lines(), (QStringList{"DENVER", "42°F", "PARTLY CLOUDY", "WIND 7 mph · HUM 38%"}));
    EXPECT_EQ(w.widget()->days().size(), 3);
    EXPECT_EQ(w.widget()->error(), std::nullopt);
    EXPECT_TRUE(w.server.targets.first().contains("temperature_unit=fahrenheit&wind_speed_unit=mph"));
}

// A reading with its three days and the provider's line fits the least height the panel asks for: each
// line whole, none over another.
TEST(NeonWeatherWidget, AReadingFitsItsLeastHeight)
{
    Weather w({{"label", "denver"}});
    ASSERT_TRUE(w.waitFetches(1));
    NeonWeatherWidget& widget = *w.widget();
    ASSERT_EQ(widget.days().size(), 3);
    w.shown->frame->resize(340, widget.minimumSizeHint().height() + 20);
    TestLoop::flush();
    ASSERT_EQ(widget.height(), widget.minimumSizeHint().height());
    const QList<DrawnText> drawn = TextRecorder::of(widget);
    QStringList texts;
    for (const DrawnText& t : drawn) {
        texts << t.text;
        // The glyphs, without the room a font leaves above and below them.
        const QRectF glyphs = t.box.adjusted(0, 2, 0, -2);
        EXPECT_TRUE(QRectF(widget.rect()).contains(glyphs)) << t.text.toStdString() << " at y " << glyphs.y();
        for (const DrawnText& other : drawn) {
            if (other.text != t.text && !t.text.trimmed().isEmpty() && !other.text.trimmed().isEmpty()) {
                EXPECT_FALSE(glyphs.intersects(other.box.adjusted(0, 2, 0, -2)))
                    << t.text.toStdString() << " over " << other.text.toStdString();
            }
        }
    }
    for (const QString& line : widget.lines())
        EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("weather: open-meteo.com")));
}

TEST(NeonWeatherWidget, BadCoordinatesSendNothing)
{
    Weather w({{"lat", "39;74"}});
    ASSERT_TRUE(w.waitFetches(1));
    EXPECT_EQ(w.widget()->error(), QStringLiteral("bad lat/lon"));
    EXPECT_EQ(w.widget()->lines().at(1), QStringLiteral("bad lat/lon"));
    EXPECT_TRUE(w.server.targets.isEmpty());
}

// What the settings form accepts, the widget reads: a decimal comma is a point.
TEST(NeonWeatherWidget, ADecimalCommaIsAPoint)
{
    Weather w({{"lat", "39,74"}, {"lon", " -104,99 "}});
    ASSERT_TRUE(w.waitFetches(1));
    EXPECT_EQ(w.widget()->error(), std::nullopt);
    ASSERT_EQ(w.server.targets.size(), 1);
    EXPECT_TRUE(w.server.targets.first().contains("latitude=39.74&longitude=-104.99&"))
        << w.server.targets.first().toStdString();
    EXPECT_EQ(w.widget()->lines().at(1), QStringLiteral("42°F"));
}

TEST(NeonWeatherWidget, ErrorAnswersAreOfflineAndKeepTheLastReading)
{
    struct Case {
        const char* name;
        LocalHttpServer::Response response;
    };
    for (const Case& c : {Case{"500", {500, fixture("forecast.json")}}, Case{"error", {200, fixture("error.json")}},
                          Case{"hang-up", {200, {}, true}}}) {
        Weather w({}, false);
        w.response = c.response;
        w.shown->setActive(true);
        ASSERT_TRUE(w.waitFetches(1)) << c.name;
        EXPECT_EQ(w.widget()->lines().at(1), QStringLiteral("weather offline")) << c.name;

        // A reading, then a failure for the same place and unit: the reading stays.
        w.response = {200, fixture("forecast.json")};
        w.shown->set("units", "C");
        ASSERT_TRUE(w.waitFetches(2)) << c.name;
        w.response = c.response;
        w.shown->set("refresh", "30");
        ASSERT_TRUE(w.waitFetches(3)) << c.name;
        EXPECT_EQ(w.widget()->error(), QStringLiteral("weather offline"));
        EXPECT_EQ(w.widget()->lines().at(2), QStringLiteral("PARTLY CLOUDY")) << c.name;
    }
}

TEST(NeonWeatherWidget, AReadingShowsOnlyInItsUnitAndForItsPlace)
{
    struct Case {
        const char* key;
        const char* value;
        QStringList next; // the next good reading, from the same stand-in answer
    };
    const Case cases[] = {
        {"units", "C", {"DENVER", "42°C", "PARTLY CLOUDY", "WIND 7 km/h · HUM 38%"}},
        {"lat", "40.01", {"DENVER", "42°F", "PARTLY CLOUDY", "WIND 7 mph · HUM 38%"}},
        {"lon", "-105.27", {"DENVER", "42°F", "PARTLY CLOUDY", "WIND 7 mph · HUM 38%"}},
    };
    for (const Case& c : cases) {
        Weather w({});
        ASSERT_TRUE(w.waitFetches(1)) << c.key;
        ASSERT_EQ(w.widget()->lines().at(1), QStringLiteral("42°F")) << c.key;

        // The service is down when the unit or place changes: the old figures are not shown under it.
        w.response = {500, {}};
        w.shown->set(c.key, c.value);
        ASSERT_TRUE(w.waitFetches(2)) << c.key;
        EXPECT_EQ(w.widget()->lines(), (QStringList{"DENVER", "weather offline"})) << c.key;
        EXPECT_EQ(w.widget()->current(), std::nullopt) << c.key;
        EXPECT_TRUE(w.widget()->days().isEmpty()) << c.key;

        // Until a reading for them arrives.
        w.response = {200, fixture("forecast.json")};
        w.shown->set("refresh", "30");
        ASSERT_TRUE(w.waitFetches(3)) << c.key;
        EXPECT_EQ(w.widget()->lines(), c.next) << c.key;
        EXPECT_EQ(w.widget()->days().size(), 3) << c.key;
    }
}

TEST(NeonWeatherWidget, RefreshRules)
{
    Weather w({{"refresh", "500"}}, false);
    TestLoop::flush();
    EXPECT_EQ(w.fetches, 0); // nothing while the drawer is hidden
    w.shown->setActive(true);
    ASSERT_TRUE(w.waitFetches(1));
    EXPECT_EQ(w.widget()->poller().identity(), QStringLiteral("true|39.74,-104.99,false,180.0"));

    // A new label only redraws; a new place fetches at once.
    w.shown->set("label", "Boulder");
    TestLoop::flush();
    EXPECT_EQ(w.server.targets.size(), 1);
    w.shown->set("lat", "40.01");
    ASSERT_TRUE(w.waitFetches(2));
    EXPECT_TRUE(w.server.targets.last().contains("latitude=40.01&"));
    w.shown->set("refresh", "7,5");
    ASSERT_TRUE(w.waitFetches(3));
    EXPECT_EQ(w.widget()->poller().identity(), QStringLiteral("true|40.01,-104.99,false,7.5"));
}

TEST(NeonWeatherWidget, AnAnswerForAnOldPlaceIsDropped)
{
    Weather w({}, false);
    int requests = 0;
    w.server.setHandler([&](const QString&) -> LocalHttpServer::Response {
        // The place changes while the first request is out; the second one fails.
        if (++requests == 1) {
            w.shown->set("lat", "40.01");
            return {200, fixture("forecast.json")};
        }
        return {500, {}};
    });
    w.shown->setActive(true);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return requests == 2 && w.fetches >= 1; }));
    TestLoop::flush();
    EXPECT_EQ(w.widget()->current(), std::nullopt);
    EXPECT_EQ(w.widget()->lines().at(1), QStringLiteral("weather offline"));
}

TEST(NeonWeatherWidget, PictureFetching)
{
    Weather w({}, false);
    TestLoop::flush();
    Screenshot::expectMatches(w.shown->frame->grab().toImage(), QStringLiteral("weather-fetching"),
                              QStringLiteral("ui-network"));
}

TEST(NeonWeatherWidget, Picture)
{
    Weather w({{"label", "Denver"}});
    ASSERT_TRUE(w.waitFetches(1));
    TestLoop::flush();
    Screenshot::expectMatches(w.shown->frame->grab().toImage(), QStringLiteral("weather"),
                              QStringLiteral("ui-network"));
}

// The service is down, then back: the widget tries again within a minute, not only when its settings
// are saved, and shows the reading; once it has one it waits its refresh period again.
TEST(NeonWeatherWidget, TriesAgainSoonAfterTheServiceComesBack)
{
    Weather w({{"refresh", "30"}});
    w.response = {503, {}};
    ASSERT_TRUE(w.waitFetches(1));
    EXPECT_EQ(w.widget()->lines().at(1), QStringLiteral("weather offline"));
    const auto sleep = [&]() -> QTimer* {
        for (QTimer* timer : w.widget()->poller().findChildren<QTimer*>())
            if (timer->isActive())
                return timer;
        return nullptr;
    };
    QTimer* next = sleep();
    ASSERT_TRUE(next) << "no further try is planned";
    EXPECT_LE(next->interval(), int(NeonWeatherWidget::retrySeconds * 1000));

    // Back up: the planned try, brought forward, finds it.
    w.response = {200, fixture("forecast.json")};
    next->start(0);
    ASSERT_TRUE(w.waitFetches(2));
    EXPECT_EQ(w.widget()->lines().at(1), QStringLiteral("42°F"));
    EXPECT_EQ(w.widget()->error(), std::nullopt);
    next = sleep();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->interval(), 30 * 60 * 1000);
}
