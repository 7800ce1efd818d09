/*
 * Turns the weather widget's configuration into a forecast request and the answer into values
 * ready to draw. Configuration text becomes a Settings, whose coordinates and units go into the
 * query; fetch sends the resulting address and hands status and body to parse, which yields a
 * Reading or none. The field names requested in forecastUrl are the ones parse looks up, so the
 * two must change together. Nothing is kept between calls: the state of a request lives in its
 * reply and the callback attached to it.
 */
#include "core/network/WeatherClient.h"

#include "core/widgetkit/WidgetValidation.h"
#include "platform/Defaults.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace WeatherClient {

namespace {

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The whole answer's limit: a forecast is a few kilobytes.
constexpr qint64 maxBody = 1 << 20;
constexpr int timeoutMs = 60000;

} // namespace

// The label is left out, so renaming the place does not change the key, while a new coordinate,
// unit or interval does.
QString Settings::pollKey() const
{
    QString minutes = WidgetValidation::fmt(refreshMinutes);
    // A whole number gains ".0", so "15" becomes "15.0". Text that already has a point or an
    // exponent, or spells nan or inf (both contain "n"), stays as it is.
    if (!minutes.contains(u'.') && !minutes.contains(u'e') && !minutes.contains(u'n'))
        minutes += QStringLiteral(".0");
    return lat + u',' + lon + u',' + (celsius ? QStringLiteral("true") : QStringLiteral("false")) + u',' + minutes;
}

bool isCelsius(const QString& units)
{
    return units.toUpper().startsWith(u'C');
}

// Examples: "7,5" gives 7.5, "1" gives 5, "500" gives 180 and "abc" gives 15.
double refreshMinutes(const QString& text)
{
    QString t = text;
    t.replace(u',', u'.');
    const std::optional<double> parsed = number(t);
    const double minutes = parsed.value_or(15.0);
    if (std::isnan(minutes))
        return 5.0;
    return std::clamp(minutes, 5.0, 180.0);
}

Settings settings(const WidgetConfig& config)
{
    Settings s;
    s.label = value(config, QStringLiteral("label"), QStringLiteral("Denver"));
    // The settings form takes a decimal comma ("39,74"); the service takes only a point.
    const auto coordinate = [&config](const QString& key, const QString& fallback) {
        return value(config, key, fallback).trimmed().replace(u',', u'.');
    };
    s.lat = coordinate(QStringLiteral("lat"), QStringLiteral("39.74"));
    s.lon = coordinate(QStringLiteral("lon"), QStringLiteral("-104.99"));
    s.celsius = isCelsius(value(config, QStringLiteral("units"), QStringLiteral("F")));
    // The fallback is empty because the default lives in refreshMinutes, which gives 15 for text
    // that does not parse.
    s.refreshMinutes = refreshMinutes(value(config, QStringLiteral("refresh"), QString()));
    return s;
}

// Tests the same texts that forecastUrl sends; the parsed numbers are dropped, and no range is
// checked.
bool coordinatesValid(const Settings& settings)
{
    return number(settings.lat) && number(settings.lon);
}

// Falls back to the public service unless the stored text is a strictly valid http or https
// address with a host, so a bare "localhost:8080" is not used.
QUrl hostFromDefaults(const Defaults& defaults)
{
    const QUrl url(defaults.string(hostKey).trimmed(), QUrl::StrictMode);
    const bool usable = url.isValid() && !url.host().isEmpty() && (url.scheme() == "https" || url.scheme() == "http");
    return usable ? url : QUrl(defaultHost);
}

QUrl forecastUrl(const QUrl& host, const Settings& settings)
{
    // Scheme, host and port come from the given address; its path, query and fragment are
    // replaced.
    QUrl url = host;
    url.setPath(QStringLiteral("/v1/forecast"));
    url.setFragment(QString());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), settings.lat);
    query.addQueryItem(QStringLiteral("longitude"), settings.lon);
    query.addQueryItem(QStringLiteral("current"),
                       QStringLiteral("temperature_2m,weather_code,wind_speed_10m,relative_humidity_2m"));
    query.addQueryItem(QStringLiteral("daily"), QStringLiteral("temperature_2m_max,temperature_2m_min,weather_code"));
    query.addQueryItem(QStringLiteral("temperature_unit"),
                       settings.celsius ? QStringLiteral("celsius") : QStringLiteral("fahrenheit"));
    // One setting picks both units: Celsius brings km/h, Fahrenheit mph.
    query.addQueryItem(QStringLiteral("wind_speed_unit"),
                       settings.celsius ? QStringLiteral("kmh") : QStringLiteral("mph"));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    query.addQueryItem(QStringLiteral("forecast_days"), QStringLiteral("3"));
    url.setQuery(query);
    return url;
}

QString dayName(const QString& date, const QLocale& locale)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return date;
    return locale.toString(d, QStringLiteral("ddd")).toUpper();
}

// None means the answer is unusable, whereas a Reading with absent parts means valid JSON that
// lacked them. The current conditions and the days are judged separately, so one can be present
// without the other.
std::optional<Reading> parse(int status, const QByteArray& body, const QLocale& locale)
{
    // An error answer is offline, not an empty success that would leave "fetching…" up for ever.
    if (status < 200 || status > 299)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    Reading reading;
    // Valid JSON that is not an object, such as an array, counts as an answer with nothing in it.
    if (!document.isObject())
        return reading;
    const QJsonObject top = document.object();
    if (top.value(QStringLiteral("error")).toBool(false))
        return std::nullopt;
    if (const QJsonValue current = top.value(QStringLiteral("current")); current.isObject()) {
        const QJsonObject c = current.toObject();
        // A missing field or one that is not a number reads as 0, so a partial "current" object
        // still gives a value.
        const auto num = [&c](const char* key) {
            const QJsonValue v = c.value(QLatin1String(key));
            return v.isDouble() ? v.toDouble() : 0.0;
        };
        const double code = num("weather_code");
        // The range test comes before the cast because converting a double that does not fit an
        // int is undefined; 3.0 becomes 3, while 3.5 becomes 0.
        reading.current =
            Current{num("temperature_2m"),
                    std::isfinite(code) && std::abs(code) < 1e9 && code == std::trunc(code) ? int(code) : 0,
                    num("wind_speed_10m"), num("relative_humidity_2m")};
    }
    if (const QJsonValue daily = top.value(QStringLiteral("daily")); daily.isObject()) {
        const QJsonObject d = daily.toObject();
        const QJsonValue time = d.value(QStringLiteral("time"));
        const QJsonValue hi = d.value(QStringLiteral("temperature_2m_max"));
        const QJsonValue lo = d.value(QStringLiteral("temperature_2m_min"));
        const QJsonValue code = d.value(QStringLiteral("weather_code"));
        const auto all = [](const QJsonArray& a, bool (QJsonValue::*is)() const) {
            return std::all_of(a.begin(), a.end(), [is](const QJsonValue& v) { return (v.*is)(); });
        };
        // Checked up front because QJsonValue::toInt would quietly turn a fraction such as 2.5
        // into 0.
        const auto integers = [](const QJsonArray& a) {
            return std::all_of(a.begin(), a.end(), [](const QJsonValue& v) {
                return v.isDouble() && v.toDouble() == std::trunc(v.toDouble()) && std::abs(v.toDouble()) < 1e9;
            });
        };
        // All or nothing: a single null among the temperatures leaves the days absent, even when
        // it lies past the shortest array's end. Empty arrays pass and give an empty list.
        if (time.isArray() && hi.isArray() && lo.isArray() && code.isArray() &&
            all(time.toArray(), &QJsonValue::isString) && all(hi.toArray(), &QJsonValue::isDouble) &&
            all(lo.toArray(), &QJsonValue::isDouble) && integers(code.toArray())) {
            const QJsonArray t = time.toArray(), h = hi.toArray(), l = lo.toArray(), w = code.toArray();
            // Shorter arrays than "time" end the days there instead of reading past their end.
            const qsizetype n = std::min({t.size(), h.size(), l.size(), w.size()});
            QList<Day> days;
            for (qsizetype i = 0; i < n; ++i)
                days.append(Day{dayName(t[i].toString(), locale), h[i].toDouble(), l[i].toDouble(), w[i].toInt()});
            reading.days = days;
        }
    }
    return reading;
}

// Codes between the listed groups, such as 4 or 58, get a dash.
QString label(int code)
{
    if (code == 0)
        return QStringLiteral("CLEAR");
    if (code == 1)
        return QStringLiteral("MOSTLY CLEAR");
    if (code == 2)
        return QStringLiteral("PARTLY CLOUDY");
    if (code == 3)
        return QStringLiteral("OVERCAST");
    if (code == 45 || code == 48)
        return QStringLiteral("FOG");
    if (code >= 51 && code <= 57)
        return QStringLiteral("DRIZZLE");
    if (code >= 61 && code <= 67)
        return QStringLiteral("RAIN");
    if (code >= 71 && code <= 77)
        return QStringLiteral("SNOW");
    if (code >= 80 && code <= 82)
        return QStringLiteral("SHOWERS");
    if (code == 85 || code == 86)
        return QStringLiteral("SNOW SHOWERS");
    if (code >= 95 && code <= 99)
        return QStringLiteral("THUNDERSTORM");
    return QStringLiteral("—");
}

// Each icon has five rows, blank ones included, so the height stays the same when the weather
// changes. The groups are coarser than in label: showers share the rain picture and snow showers
// the snow one.
QStringList icon(int code)
{
    if (code == 0 || code == 1)
        return {"  \\   /  ", "   .-.   ", "― (   ) ―", "   `-'   ", "  /   \\  "};
    if (code == 2 || code == 3)
        return {"         ", "   .--.  ", ".-(    ).", "(___.__)_)", "         "};
    if (code == 45 || code == 48)
        return {"         ", " _ - _ - ", "  _ - _  ", " _ - _ - ", "         "};
    if ((code >= 51 && code <= 67) || (code >= 80 && code <= 82))
        return {"   .--.  ", ".-(    ).", "(___.__)_)", "  ' ' ' ' ", " ' ' ' '  "};
    if ((code >= 71 && code <= 77) || code == 85 || code == 86)
        return {"   .--.  ", ".-(    ).", "(___.__)_)", "  *  *  * ", " *  *  *  "};
    if (code >= 95 && code <= 99)
        return {"   .--.  ", ".-(    ).", "(___.__)_)", "  ⚡' ⚡'  ", "  ' ' '   "};
    return {"    ?    ", "         ", "         ", "         ", "         "};
}

// Calls `done` at most once, and not at all if `context` is null or destroyed before the reply
// finishes. Both limits work by aborting the reply, which ends in the same finished handler as any
// other outcome.
void fetch(QNetworkAccessManager& net, const QUrl& url, QObject* context,
           std::function<void(std::optional<Reading>)> done, int requestLimit)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = net.get(request);
    // The time-out above only notices silence; a server that drips a byte now and then is cut here.
    QTimer::singleShot(requestLimit, reply, &QNetworkReply::abort);
    // Stops an oversized body while it is still arriving, once more than 1048576 bytes have been
    // received.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBody)
            reply->abort();
    });
    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, done = std::move(done)] {
        // Scheduled before the guard is tested, so the reply is freed even when nobody is left to
        // take the result.
        reply->deleteLater();
        if (!guard)
            return;
        // An abort is refused even if a status had already arrived. Other errors are refused here
        // only without an HTTP status, such as a refused connection; a 404 has one and is turned
        // down by parse.
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            (reply->error() != QNetworkReply::NoError &&
             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())) {
            done(std::nullopt);
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        done(parse(status, reply->readAll()));
    });
}

} // namespace WeatherClient
