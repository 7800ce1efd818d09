#pragma once
// The weather widget's rules and its one request: the settings it reads, the forecast address, reading
// the service's answer, and the condition names and text-art icons of the WMO weather codes.
#include "core/widgetkit/WidgetConfig.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class Defaults;
class QNetworkAccessManager;

namespace WeatherClient {

struct Settings {
    QString label; // as written; shown in upper case
    QString lat;   // sent as written, trimmed, with a decimal comma read as a point
    QString lon;
    bool celsius = false;
    double refreshMinutes = 15;

    // "lat,lon,true|false,15.0": what restarts the fetch loop when it changes.
    QString pollKey() const;
};

Settings settings(const WidgetConfig& config);
// Celsius when the trimmed value in upper case starts with "C".
bool isCelsius(const QString& units);
// "," read as ".", 15 when it does not parse, then clamped to 5...180 (NaN gives 5).
double refreshMinutes(const QString& text);
// Both coordinates read as numbers.
bool coordinatesValid(const Settings& settings);

// Where the forecast service lives (scheme, host, port): a setting, so a mirror or a test's local
// server can stand in for the public one.
inline const QString hostKey = QStringLiteral("forecastHost");
inline const QString defaultHost = QStringLiteral("https://api.open-meteo.com");
QUrl hostFromDefaults(const Defaults& defaults);
QUrl forecastUrl(const QUrl& host, const Settings& settings);

struct Current {
    double temp = 0;
    int code = 0;
    double wind = 0;
    double hum = 0;
    bool operator==(const Current&) const = default;
};
struct Day {
    QString day;
    double hi = 0;
    double lo = 0;
    int code = 0;
    bool operator==(const Day&) const = default;
};
// One usable answer: each part absent when the body had none of the right shape.
struct Reading {
    std::optional<Current> current;
    std::optional<QList<Day>> days;
    bool operator==(const Reading&) const = default;
};

// A 2xx answer whose body is JSON without "error": true gives a reading; anything else none ("weather
// offline"). Daily arrays shorter than "time" end the days at the shortest one.
std::optional<Reading> parse(int status, const QByteArray& body, const QLocale& locale = QLocale());
// "2030-01-07" → its abbreviated weekday in upper case in `locale`; any other text unchanged.
QString dayName(const QString& date, const QLocale& locale);

QString label(int code);
QStringList icon(int code);

// The most a forecast request may take from start to end, however steadily the server drips bytes.
inline constexpr int requestLimitMs = 60000;

// Sends the request; `done` gets the reading or none for a failed transfer, an unusable answer or a
// request past `requestLimit` ms, later on the calling thread while `context` lives.
void fetch(QNetworkAccessManager& net, const QUrl& url, QObject* context,
           std::function<void(std::optional<Reading>)> done, int requestLimit = requestLimitMs);

} // namespace WeatherClient
