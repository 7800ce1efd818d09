#pragma once
// Turns what the user typed into a weather slot's look-up field (a city, or a US ZIP code) into one place
// with coordinates, through a geocoding service (/v1/search) and a US ZIP-code service (/us/<zip>).
// No state is kept between look-ups. Main thread only: replies arrive on the event loop.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

class Defaults;

namespace GeoLookup {

struct Place {
    QString name;
    double lat = 0;
    double lon = 0;
    bool operator==(const Place&) const = default;
};

struct GeoError {
    enum Kind { notFound, offline };
    Kind kind = notFound;
    QString query; // notFound only
    bool operator==(const GeoError&) const = default;

    // "No place found for "<query>"" / "Location lookup failed (offline?)"
    QString description() const;
};

// A request that got no answer at all (no network, refused, timed out, TLS); the text is the network
// layer's own.
struct TransportError {
    QString description;
    bool operator==(const TransportError&) const = default;
};

using Outcome = std::variant<Place, GeoError, TransportError>;
// What the editor shows for a failed look-up; empty for a place.
QString failureText(const Outcome& outcome);

// Where the two services live: scheme, host and port, nothing else. Settings, so that a mirror (or a test's
// local server) can stand in for the public ones.
struct Hosts {
    QUrl geocoder;
    QUrl zipCodes;

    static inline const QString geocoderKey = QStringLiteral("geocodingHost");
    static inline const QString zipCodesKey = QStringLiteral("zipCodeHost");
    static inline const QString defaultGeocoder = QStringLiteral("https://geocoding-api.open-meteo.com");
    static inline const QString defaultZipCodes = QStringLiteral("https://api.zippopotam.us");

    // The settings' values; an unset key or one that is not an http(s) address gives the default.
    static Hosts fromDefaults(const Defaults& defaults);
};

// Seconds a request may take before it counts as failed.
inline constexpr int requestTimeoutSeconds = 15;

// Five digits, optionally "-" and four more, nothing else.
bool isUSZip(const QString& text);

// The geocoder's request URL: /v1/search?name=…&count=1&language=en&format=json[&countryCode=…].
QUrl openMeteoUrl(const QUrl& host, const QString& name, const std::optional<QString>& country);
QUrl zippopotamUrl(const QUrl& host, const QString& zip);

// A body in, a place out; anything of the wrong shape gives nothing.
std::optional<Place> parseOpenMeteo(const QByteArray& body);
std::optional<Place> parseZippopotam(const QByteArray& body);

// Starts a look-up and calls `done` once on the main thread, unless `context` is destroyed first. The
// requests run one after another (a ZIP query makes at most two).
void lookup(const QString& query, const Hosts& hosts, QObject* context, std::function<void(const Outcome&)> done);

} // namespace GeoLookup
