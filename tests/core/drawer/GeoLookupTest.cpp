// The place look-up against a local server standing in for the geocoding and ZIP-code services.
#include "core/drawer/GeoLookup.h"

#include "DrawerTestSupport.h"
#include "support/LocalHttpServer.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace GeoLookup;

namespace {

// The geocoder's answer shape: coordinates are JSON numbers, and name and admin1 together make the
// place name "Denver, Colorado".
const QByteArray kDenver =
    R"({"results":[{"name":"Denver","admin1":"Colorado","latitude":39.73915,"longitude":-104.9847}]})";
// The ZIP service's answer shape: coordinates arrive as text and the state as an abbreviation, so
// a result reading "Denver, CO" shows which of the two services supplied it.
const QByteArray kDenverZip =
    R"({"places":[{"place name":"Denver","state abbreviation":"CO","latitude":"39.7506","longitude":"-104.9966"}]})";

// Runs a look-up against one local server that plays both services. A test sets `answer`, calls
// run() and then reads server.targets to see what was asked, in order.
struct GeoLookupFixture : ::testing::Test {
    // The server's socket needs the application's event loop, so the application comes first.
    QCoreApplication& application = DrawerTest::app();
    LocalHttpServer server;
    // Path and query of each request (the query decoded), keyed as "path?query".
    std::function<LocalHttpServer::Response(const QString& path, const QUrlQuery& query)> answer;

    // The handler reads `answer` at each request, not here, so a test can set or replace it after
    // SetUp. With none set, a request gets a 404.
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        server.setHandler([this](const QString& target) {
            const QUrl url(target);
            return answer ? answer(url.path(), QUrlQuery(url)) : LocalHttpServer::Response{404, {}};
        });
    }

    // Both services share one server, so an `answer` tells them apart by path: "/v1/search" for
    // the geocoder, "/us/" plus the ZIP code for the other.
    Hosts hosts() const { return {server.url(), server.url()}; }

    // Turns the asynchronous look-up into a plain call by running the event loop until the
    // callback has stored a result. It also checks on each use that the callback does not run
    // before lookup() returns.
    Outcome run(const QString& query)
    {
        std::optional<Outcome> outcome;
        // Declared after `outcome`, so it is destroyed first. After a time-out this ends the
        // look-up's link to the callback before the variable the callback writes to is gone.
        QObject context;
        lookup(query, hosts(), &context, [&](const Outcome& result) { outcome = result; });
        EXPECT_FALSE(outcome.has_value()) << "answered inside the call";
        EXPECT_TRUE(DrawerTest::waitUntil([&] { return outcome.has_value(); }));
        // A time-out has already failed the expectation above; the offline error only gives the
        // caller a value to compare instead of an empty optional.
        return outcome.value_or(Outcome{GeoError{GeoError::offline, {}}});
    }
};

// Decodes the value fully, so tests compare plain text and not percent escapes.
QString itemOf(const QString& target, const QString& key)
{
    return QUrlQuery(QUrl(target)).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

TEST_F(GeoLookupFixture, ACityGoesToTheGeocoderWithoutACountry)
{
    // Any path but the geocoder's gets a 404, so the place expected below can only come from the
    // geocoder.
    answer = [](const QString& path, const QUrlQuery&) {
        return path == "/v1/search" ? LocalHttpServer::Response{200, kDenver} : LocalHttpServer::Response{404, {}};
    };
    // The query is trimmed before it is sent, and U+3000, the ideographic space, counts as white
    // space just like the tab and the blanks.
    EXPECT_EQ(run(QStringLiteral(" \tDenver \u3000")), Outcome(Place{"Denver, Colorado", 39.73915, -104.9847}));
    // An assertion and not an expectation, because the next line indexes the list.
    ASSERT_EQ(server.targets.size(), 1);
    EXPECT_EQ(server.targets[0],
              QStringLiteral("/v1/search?name=Denver&count=1&language=en&format=json")); // items in this order
}

TEST_F(GeoLookupFixture, AZipAsksTheGeocoderForUSFirst)
{
    // Denver is returned only when the request carries countryCode=US. A request without it would
    // get a 404 and the look-up would not find the place.
    answer = [](const QString&, const QUrlQuery& query) {
        return query.queryItemValue("countryCode") == "US" ? LocalHttpServer::Response{200, kDenver}
                                                           : LocalHttpServer::Response{404, {}};
    };
    EXPECT_EQ(run(QStringLiteral("80202")), Outcome(Place{"Denver, Colorado", 39.73915, -104.9847}));
    ASSERT_EQ(server.targets.size(), 1);
    EXPECT_EQ(itemOf(server.targets[0], "name"), "80202");
    EXPECT_EQ(itemOf(server.targets[0], "countryCode"), "US");
}

TEST_F(GeoLookupFixture, AZipTheGeocoderDoesNotKnowGoesToTheZipService)
{
    answer = [](const QString& path, const QUrlQuery&) {
        if (path == "/us/80202")
            return LocalHttpServer::Response{200, kDenverZip};
        // A well-formed answer with no results, not an HTTP error, is what sends the look-up on to
        // the second service here.
        return LocalHttpServer::Response{200, R"({"results":[]})"};
    };
    // The four-digit extension is dropped for both services: "80202-1234" is asked as name=80202
    // and then as /us/80202.
    EXPECT_EQ(run(QStringLiteral("80202-1234")), Outcome(Place{"Denver, CO", 39.7506, -104.9966}));
    EXPECT_EQ(server.targets.size(), 2);
    // value() gives an empty string when the index is out of range, so a wrong request count fails
    // these checks without stopping the test.
    EXPECT_EQ(itemOf(server.targets.value(0), "name"), "80202");
    EXPECT_EQ(server.targets.value(1), "/us/80202");
}

TEST_F(GeoLookupFixture, FailuresEndAsNotFoundOrTheNetworkError)
{
    // One failing look-up: what each service replies, the text the user gets and how many requests
    // it may take.
    struct Case {
        const char* name;
        QString query;
        LocalHttpServer::Response geocoder;
        LocalHttpServer::Response zip;
        QString text;
        int requests; // -1: not counted (the network layer may retry a dropped request)
    };
    // City rows expect one request, so a failed city never reaches the ZIP service, while ZIP rows
    // expect two. The blank query ends without any request. Error texts quote the query trimmed
    // but otherwise as typed: "80202-1234" keeps its extension although only 80202 was sent.
    const QList<Case> cases = {
        {"no result", "Atlantis", {200, R"({"generationtime_ms":0.4})"}, {}, "No place found for \"Atlantis\"", 1},
        {"empty results", "Atlantis", {200, R"({"results":[]})"}, {}, "No place found for \"Atlantis\"", 1},
        {"server error", "Denver", {500, "<html>Internal Server Error</html>"}, {}, "No place found for \"Denver\"", 1},
        {"malformed json", "Denver", {200, R"({"results":[{"latitude":1,)"}, {}, "No place found for \"Denver\"", 1},
        {"coordinates as text",
         "Denver",
         {200, R"({"results":[{"latitude":"1","longitude":"2"}]})"},
         {},
         "No place found for \"Denver\"",
         1},
        {"zip unknown to both", "80202-1234", {200, "{}"}, {404, R"({})"}, "No place found for \"80202-1234\"", 2},
        {"zip with numeric coordinates",
         "80202",
         {200, "{}"},
         {200, R"({"places":[{"place name":"X","latitude":39.7,"longitude":-105}]})"},
         "No place found for \"80202\"",
         2},
        {"zip servers unreachable", "80202", {0, {}, true}, {0, {}, true}, "No place found for \"80202\"", -1},
        {"blank query", " \t ", {}, {}, "No place found for \"\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server lives through all rows, so the requests of the previous row must go before
        // this row's are counted.
        server.targets.clear();
        answer = [&c](const QString& path, const QUrlQuery&) { return path.startsWith("/us/") ? c.zip : c.geocoder; };
        const Outcome outcome = run(c.query);
        EXPECT_TRUE(std::holds_alternative<GeoError>(outcome));
        EXPECT_EQ(failureText(outcome), c.text);
        if (c.requests >= 0) {
            EXPECT_EQ(server.targets.size(), c.requests);
        }
    }
}

// Unlike a ZIP code with both services unreachable, which ends as "No place found" in the table
// above, a city has no second service to try and keeps the network error.
TEST_F(GeoLookupFixture, ACityWhoseRequestGetsNoAnswerReportsTheNetworkError)
{
    answer = [](const QString&, const QUrlQuery&) { return LocalHttpServer::Response{0, {}, true}; };
    const Outcome outcome = run(QStringLiteral("Denver"));
    ASSERT_TRUE(std::holds_alternative<TransportError>(outcome));
    EXPECT_FALSE(failureText(outcome).isEmpty());
}

// Only five digits make a ZIP code. Numbers one digit shorter or longer go out unchanged as a
// name, with no country.
TEST_F(GeoLookupFixture, FourAndSixDigitsAreCityNames)
{
    answer = [](const QString&, const QUrlQuery&) { return LocalHttpServer::Response{200, kDenver}; };
    for (const QString& query : {QStringLiteral("1234"), QStringLiteral("123456")}) {
        server.targets.clear();
        run(query);
        ASSERT_EQ(server.targets.size(), 1);
        EXPECT_EQ(itemOf(server.targets[0], "name"), query);
        EXPECT_FALSE(QUrlQuery(QUrl(server.targets[0])).hasQueryItem("countryCode"));
    }
}

// The context object is destroyed before the event loop has run, so the answer arrives with nobody
// to receive it and the callback must not be called.
TEST_F(GeoLookupFixture, NoAnswerReachesAGoneCaller)
{
    answer = [](const QString&, const QUrlQuery&) { return LocalHttpServer::Response{200, kDenver}; };
    bool called = false;
    {
        QObject context;
        lookup(QStringLiteral("Denver"), hosts(), &context, [&](const Outcome&) { called = true; });
    }
    // The condition never holds, so this runs the event loop for the full 300 ms and gives a stray
    // answer time to arrive.
    DrawerTest::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

TEST(GeoLookup, ZipCodes)
{
    struct Case {
        QString text;
        bool zip;
    };
    // The whole text must match: five digits, optionally a hyphen and exactly four more. Nothing
    // is trimmed, so "80202 " is refused and callers must strip blanks first.
    const QList<Case> cases = {
        {"80202", true},        {"80202-1234", true}, {"1234", false},   {"123456", false},
        {"80202-123", false},   {"80202 ", false},    {" 80202", false}, {"8020a", false},
        {"80202-12345", false}, {"", false},          {"80202-", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isUSZip(c.text), c.zip) << c.text.toStdString();
}

TEST(GeoLookup, Parsing)
{
    EXPECT_EQ(parseOpenMeteo(R"({"results":[{"name":"Denver","latitude":39.7,"longitude":-105}]})"),
              (Place{"Denver", 39.7, -105}));
    // Coordinates alone are enough. Missing name parts are left out without a stray comma, down to
    // an empty name.
    EXPECT_EQ(parseOpenMeteo(R"({"results":[{"latitude":1.5,"longitude":2}]})"), (Place{"", 1.5, 2}));
    EXPECT_EQ(parseOpenMeteo(R"({"results":[{"admin1":"Colorado","latitude":1,"longitude":2}]})"),
              (Place{"Colorado", 1, 2}));
    // A top-level array, a missing coordinate, an entry that is no object and an empty body all
    // give no place rather than a partly filled one.
    EXPECT_EQ(parseOpenMeteo(R"([{"latitude":1,"longitude":2}])"), std::nullopt);
    EXPECT_EQ(parseOpenMeteo(R"({"results":[{"latitude":1}]})"), std::nullopt);
    EXPECT_EQ(parseOpenMeteo(R"({"results":[7]})"), std::nullopt);
    EXPECT_EQ(parseOpenMeteo(""), std::nullopt);

    EXPECT_EQ(parseZippopotam(R"({"places":[{"place name":"Beverly Hills","state abbreviation":"CA",)"
                              R"("latitude":"34.0901","longitude":"-118.4065"}]})"),
              (Place{"Beverly Hills, CA", 34.0901, -118.4065}));
    // Coordinates are text in this format, so text that is no number has to be refused as firmly
    // as a missing one.
    EXPECT_EQ(parseZippopotam(R"({"places":[{"latitude":"abc","longitude":"1"}]})"), std::nullopt);
    EXPECT_EQ(parseZippopotam(R"({"places":[{"latitude":"1"}]})"), std::nullopt);
    EXPECT_EQ(parseZippopotam(R"({"places":[]})"), std::nullopt);
}

TEST(GeoLookup, HostsAreSettingsWithPublicDefaults)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    Hosts hosts = Hosts::fromDefaults(defaults);
    EXPECT_EQ(hosts.geocoder, QUrl(Hosts::defaultGeocoder));
    EXPECT_EQ(hosts.zipCodes, QUrl(Hosts::defaultZipCodes));

    // Each setting is judged on its own: the http address is taken, while the file URL is passed
    // over for the public default.
    defaults.set(Hosts::geocoderKey, QStringLiteral("http://127.0.0.1:8080"));
    defaults.set(Hosts::zipCodesKey, QStringLiteral("file:///etc/passwd"));
    hosts = Hosts::fromDefaults(defaults);
    EXPECT_EQ(hosts.geocoder, QUrl(QStringLiteral("http://127.0.0.1:8080")));
    EXPECT_EQ(hosts.zipCodes, QUrl(Hosts::defaultZipCodes));
}

TEST(GeoLookup, ErrorTexts)
{
    EXPECT_EQ((GeoError{GeoError::notFound, "Atlantis"}).description(), "No place found for \"Atlantis\"");
    EXPECT_EQ((GeoError{GeoError::offline, {}}).description(), "Location lookup failed (offline?)");
}
