#include "core/network/WeatherClient.h"

#include "support/LocalHttpServer.h"
#include "support/TestLoop.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(QUORTERM_FIXTURES "/weather/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

const QLocale english(QLocale::English, QLocale::UnitedStates);

} // namespace

TEST(WeatherClient, ReadsItsSettings)
{
    struct Case {
        QString units;
        bool celsius;
    };
    for (const Case& c : {Case{"c", true}, Case{"  Celsius ", true}, Case{"CENTIGRADE", true}, Case{"K", false},
                          Case{"", false}, Case{"f", false}}) {
        EXPECT_EQ(WeatherClient::settings({{"units", c.units}}).celsius, c.celsius) << c.units.toStdString();
    }
    struct Refresh {
        QString text;
        double minutes;
    };
    for (const Refresh& r : {Refresh{"2", 5}, Refresh{"500", 180}, Refresh{"7,5", 7.5}, Refresh{"abc", 15},
                             Refresh{"nan", 5}, Refresh{"", 15}, Refresh{"30", 30}}) {
        EXPECT_EQ(WeatherClient::settings({{"refresh", r.text}}).refreshMinutes, r.minutes) << r.text.toStdString();
    }
    const WeatherClient::Settings defaults = WeatherClient::settings({});
    EXPECT_EQ(defaults.label, QStringLiteral("Denver"));
    EXPECT_EQ(defaults.pollKey(), QStringLiteral("39.74,-104.99,false,15.0"));
    EXPECT_EQ(WeatherClient::settings({{"lat", " 1 "}, {"units", "c"}, {"refresh", "7,5"}}).pollKey(),
              QStringLiteral("1,-104.99,true,7.5"));
}

TEST(WeatherClient, CoordinatesMustBeNumbers)
{
    // A decimal comma, as the settings form takes it, is a point.
    EXPECT_TRUE(WeatherClient::coordinatesValid(WeatherClient::settings({{"lat", "39,74"}, {"lon", "-104,99"}})));
    EXPECT_EQ(WeatherClient::settings({{"lat", "39,74"}, {"lon", "-104,99"}}).pollKey(),
              QStringLiteral("39.74,-104.99,false,15.0"));
    EXPECT_FALSE(WeatherClient::coordinatesValid(WeatherClient::settings({{"lat", "39;74"}})));
    EXPECT_FALSE(WeatherClient::coordinatesValid(WeatherClient::settings({{"lat", "39,7,4"}})));
    EXPECT_FALSE(WeatherClient::coordinatesValid(WeatherClient::settings({{"lon", "east"}})));
    EXPECT_TRUE(WeatherClient::coordinatesValid(WeatherClient::settings({{"lat", "95"}})));
}

TEST(WeatherClient, RequestAddress)
{
    const QUrl url = WeatherClient::forecastUrl(QUrl("http://127.0.0.1:8080"),
                                                WeatherClient::settings({{"lat", "95"}, {"units", "C"}}));
    EXPECT_EQ(url.path(), QStringLiteral("/v1/forecast"));
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QList<std::pair<QString, QString>> expected{
        {"latitude", "95"},
        {"longitude", "-104.99"},
        {"current", "temperature_2m,weather_code,wind_speed_10m,relative_humidity_2m"},
        {"daily", "temperature_2m_max,temperature_2m_min,weather_code"},
        {"temperature_unit", "celsius"},
        {"wind_speed_unit", "kmh"},
        {"timezone", "auto"},
        {"forecast_days", "3"}};
    EXPECT_EQ(items, expected);
}

TEST(WeatherClient, ReadsAGoodAnswer)
{
    const std::optional<WeatherClient::Reading> r = WeatherClient::parse(200, fixture("forecast.json"), english);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->current, (WeatherClient::Current{41.6, 2, 7.4, 38}));
    ASSERT_TRUE(r->days);
    EXPECT_EQ(*r->days,
              (QList<WeatherClient::Day>{{"MON", 48.2, 27.5, 2}, {"TUE", 52.9, 30.1, 61}, {"WED", 39.1, 22.4, 95}}));
    // Day names follow the user's locale.
    const auto german = WeatherClient::parse(200, fixture("forecast.json"), QLocale(QLocale::German));
    EXPECT_EQ(german->days->first().day, QStringLiteral("MO."));
}

TEST(WeatherClient, UnusableAnswersAreOffline)
{
    struct Case {
        int status;
        QByteArray body;
    };
    for (const Case& c : {Case{500, fixture("forecast.json")}, Case{404, "{}"}, Case{200, fixture("error.json")},
                          Case{200, "<html>"}, Case{200, ""}}) {
        EXPECT_EQ(WeatherClient::parse(c.status, c.body), std::nullopt) << c.status << c.body.toStdString();
    }
    // JSON without the members changes nothing but is an answer.
    EXPECT_EQ(WeatherClient::parse(200, "{\"error\":false}"), WeatherClient::Reading{});
    EXPECT_EQ(WeatherClient::parse(200, "[1,2]"), WeatherClient::Reading{});
}

TEST(WeatherClient, OddShapes)
{
    // Daily arrays shorter than "time" end the days at the shortest.
    const auto shortArrays = WeatherClient::parse(200, fixture("short-arrays.json"), english);
    ASSERT_TRUE(shortArrays && shortArrays->days);
    EXPECT_EQ(*shortArrays->days, (QList<WeatherClient::Day>{{"MON", 10, 1, 0}}));
    // Missing members of "current" count as 0; a malformed daily block is left out; raw dates stay raw.
    const auto partial = WeatherClient::parse(
        200,
        R"({"current":{"temperature_2m":"warm"},"daily":{"time":["x"],"temperature_2m_max":[1],"temperature_2m_min":["a"],"weather_code":[1]}})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->current, (WeatherClient::Current{0, 0, 0, 0}));
    EXPECT_EQ(partial->days, std::nullopt);
    const auto raw = WeatherClient::parse(
        200, R"({"daily":{"time":["Jan 7"],"temperature_2m_max":[1],"temperature_2m_min":[0],"weather_code":[3]}})");
    EXPECT_EQ(raw->days->first().day, QStringLiteral("Jan 7"));
    EXPECT_EQ(raw->current, std::nullopt);
}

TEST(WeatherClient, NamesAndIcons)
{
    struct Case {
        int code;
        QString name;
        QString iconLine2;
    };
    for (const Case& c :
         {Case{0, "CLEAR", "   .-.   "}, Case{1, "MOSTLY CLEAR", "   .-.   "}, Case{3, "OVERCAST", "   .--.  "},
          Case{48, "FOG", " _ - _ - "}, Case{58, "—", ".-(    )."}, Case{60, "—", ".-(    )."},
          Case{61, "RAIN", ".-(    )."}, Case{86, "SNOW SHOWERS", ".-(    )."}, Case{99, "THUNDERSTORM", ".-(    )."},
          Case{4, "—", "         "}, Case{44, "—", "         "}, Case{-1, "—", "         "}}) {
        EXPECT_EQ(WeatherClient::label(c.code), c.name) << c.code;
        ASSERT_EQ(WeatherClient::icon(c.code).size(), 5);
        EXPECT_EQ(WeatherClient::icon(c.code)[1], c.iconLine2) << c.code;
    }
    EXPECT_EQ(WeatherClient::icon(0)[2], QStringLiteral("― (   ) ―"));
    EXPECT_EQ(WeatherClient::icon(95)[3], QStringLiteral("  ⚡' ⚡'  "));
    EXPECT_EQ(WeatherClient::icon(4)[0], QStringLiteral("    ?    "));
}

TEST(WeatherClient, FetchesFromALocalServer)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setHandler([](const QString& target) -> LocalHttpServer::Response {
        if (target.contains("latitude=500"))
            return {500, "{\"error\":true}"};
        if (target.contains("latitude=1&"))
            return {200, {}, true};
        return {200, fixture("forecast.json")};
    });
    QNetworkAccessManager net;
    QObject context;
    const auto fetch = [&](const QString& lat) {
        bool answered = false;
        std::optional<WeatherClient::Reading> reading;
        WeatherClient::fetch(net, WeatherClient::forecastUrl(server.url(), WeatherClient::settings({{"lat", lat}})),
                             &context, [&](std::optional<WeatherClient::Reading> r) {
                                 answered = true;
                                 reading = r;
                             });
        EXPECT_TRUE(TestLoop::waitUntil([&] { return answered; }));
        return reading;
    };
    const auto good = fetch("39.74");
    ASSERT_TRUE(good && good->current);
    EXPECT_EQ(good->current->code, 2);
    EXPECT_EQ(fetch("500"), std::nullopt);
    EXPECT_EQ(fetch("1"), std::nullopt);
    EXPECT_TRUE(server.targets.first().startsWith("/v1/forecast?latitude=39.74&longitude=-104.99&current="));
}

// A forecast server that drips its answer a byte at a time never falls silent: the request still ends.
TEST(WeatherClient, ASlowDripAnswerEndsAtTheRequestLimit)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setHandler([](const QString&) {
        LocalHttpServer::Response drip{200, QByteArray(100000, ' ') + fixture("forecast.json")};
        drip.dripMs = 50;
        return drip;
    });
    QNetworkAccessManager net;
    QObject context;
    bool answered = false;
    std::optional<WeatherClient::Reading> reading;
    WeatherClient::fetch(
        net, WeatherClient::forecastUrl(server.url(), WeatherClient::settings({{"lat", "39.74"}})), &context,
        [&](std::optional<WeatherClient::Reading> r) {
            answered = true;
            reading = r;
        },
        1500);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return answered; }, 60000));
    EXPECT_EQ(reading, std::nullopt);
}
