/*
 * A look-up runs as a self-owning job that sends one GET at a time and passes each answer to the
 * callback stored with it. Text shaped like a US ZIP code goes to the geocoder limited to the US
 * and, when that yields no place, to the ZIP service; other text goes to the geocoder alone. The
 * parsers return an optional place, so a malformed body and an empty result list look the same to
 * the job. The outcome is delivered once through finish, which also schedules the job's deletion.
 */
#include "core/drawer/GeoLookup.h"

#include "core/widgetkit/WidgetConfig.h"
#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>

namespace GeoLookup {

namespace {

// Skips a value that is missing or not a string, so no stray comma is left: with no second value,
// "Paris" stays "Paris".
QString joinPresent(const QJsonObject& object, const QString& first, const QString& second)
{
    QStringList parts;
    for (const QString& key : {first, second})
        if (const QJsonValue value = object.value(key); value.isString())
            parts << value.toString();
    return parts.join(QStringLiteral(", "));
}

// A missing key needs no check of its own: value() then gives an undefined value, which is not an
// array.
std::optional<QJsonObject> firstElement(const QByteArray& body, const QString& listKey)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(listKey);
    if (!list.isArray() || list.toArray().isEmpty() || !list.toArray().first().isObject())
        return std::nullopt;
    return list.toArray().first().toObject();
}

std::optional<double> decimalText(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString text = value.toString();
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

QUrl withPath(const QUrl& host, const QString& path)
{
    QUrl url = host;
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// What came back for one request.
struct Answer {
    bool transportFailed = false;
    QString error;
    int status = 0; // 0: no HTTP status
    QByteArray body;
};

// One look-up: its requests in turn, then one call of `done`.
class Job final : public QObject {
public:
    // The job has no parent and must delete itself. m_bound records that a context was given,
    // because a null m_context alone cannot tell "none given" from "destroyed since".
    Job(const QString& query, Hosts hosts, QObject* context, std::function<void(const Outcome&)> done)
        : m_query(trimmedBlanks(query)), m_hosts(std::move(hosts)), m_context(context), m_bound(context != nullptr),
          m_done(std::move(done))
    {
        // Deleting the job also deletes m_net and ends its running request, so no answer is
        // delivered to a context that is gone.
        if (context)
            connect(context, &QObject::destroyed, this, &QObject::deleteLater);
    }

    void start()
    {
        if (isUSZip(m_query)) {
            // Only the first five digits are sent, "12345-6789" as "12345", while a not-found
            // message still quotes the query in full.
            const QString zip = m_query.left(5);
            fetch(openMeteoUrl(m_hosts.geocoder, zip, QStringLiteral("US")), [this, zip](const Answer& geo) {
                // For a ZIP a transport failure is handled like an empty result: neither is
                // reported, and both lead on to the second service.
                if (std::optional<Place> place = geo.transportFailed ? std::nullopt : parseOpenMeteo(geo.body))
                    return finish(*place);
                fetch(zippopotamUrl(m_hosts.zipCodes, zip), [this](const Answer& zipAnswer) {
                    std::optional<Place> place;
                    // This service must answer exactly 200 before its body is read; the geocoder's
                    // body is parsed whatever its HTTP status.
                    if (!zipAnswer.transportFailed && zipAnswer.status == 200)
                        place = parseZippopotam(zipAnswer.body);
                    if (place)
                        return finish(*place);
                    finish(GeoError{GeoError::notFound, m_query});
                });
            });
            return;
        }
        if (m_query.isEmpty()) {
            // Still answered on a later turn of the loop, like every other outcome.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    finish(GeoError{GeoError::notFound, m_query});
                },
                Qt::QueuedConnection);
            return;
        }
        // Without a country the search is worldwide. An HTTP error whose body holds no place ends
        // as not found, and only a request without any HTTP status ends as a transport error.
        fetch(openMeteoUrl(m_hosts.geocoder, m_query, std::nullopt), [this](const Answer& geo) {
            if (geo.transportFailed)
                return finish(TransportError{geo.error});
            if (std::optional<Place> place = parseOpenMeteo(geo.body))
                return finish(*place);
            finish(GeoError{GeoError::notFound, m_query});
        });
    }

private:
    void fetch(const QUrl& url, std::function<void(const Answer&)> then)
    {
        QNetworkRequest request(url);
        // Qt counts this limit in milliseconds, 15 * 1000 = 15000, and restarts it whenever data
        // moves, so it bounds silence rather than the whole transfer.
        request.setTransferTimeout(requestTimeoutSeconds * 1000);
        QNetworkReply* reply = m_net.get(request);
        // With the job as the connection's context, the handler cannot run once the job has been
        // destroyed.
        connect(reply, &QNetworkReply::finished, this, [reply, then = std::move(then)] {
            // The reply is still emitting its signal here, so it is deleted later; its attributes
            // and body stay readable below.
            reply->deleteLater();
            Answer answer;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A 404 keeps its status and a refused connection has 0. A reply cut off after a 200
            // header keeps 200 too, which leaves its incomplete body to the parser.
            answer.status = status.isValid() ? status.toInt() : 0;
            // An HTTP error status is still an answer; only no answer at all is a transport failure.
            answer.transportFailed = reply->error() != QNetworkReply::NoError && answer.status == 0;
            // Nothing here aborts a request by hand, so a cancelled operation means that the
            // transfer timeout ran out.
            answer.error = reply->error() == QNetworkReply::OperationCanceledError
                               ? QStringLiteral("The request timed out.")
                               : reply->errorString();
            answer.body = reply->readAll();
            then(answer);
        });
    }

    void finish(const Outcome& outcome)
    {
        if (m_finished)
            return;
        m_finished = true;
        // Calls back when the context is alive or none was ever given; a bound job whose context
        // is gone stays silent.
        if ((m_context || !m_bound) && m_done)
            m_done(outcome);
        // finish runs inside callbacks that use this job, so the job must outlive the current
        // call.
        deleteLater();
    }

    QString m_query;
    Hosts m_hosts;
    QPointer<QObject> m_context;
    bool m_bound = false;
    std::function<void(const Outcome&)> m_done;
    QNetworkAccessManager m_net{this};
    bool m_finished = false;
};

} // namespace

// The query is put in by a single arg() call, so a "%1" typed by the user is shown as it is.
QString GeoError::description() const
{
    if (kind == offline)
        return QStringLiteral("Location lookup failed (offline?)");
    return QStringLiteral("No place found for \"%1\"").arg(query);
}

QString failureText(const Outcome& outcome)
{
    if (const auto* error = std::get_if<GeoError>(&outcome))
        return error->description();
    if (const auto* error = std::get_if<TransportError>(&outcome))
        return error->description;
    return {};
}

Hosts Hosts::fromDefaults(const Defaults& defaults)
{
    const auto read = [&defaults](const QString& key, const QString& fallback) {
        // Strict parsing alone is not enough: "example.org" is a valid relative URL without scheme
        // or host, so both are checked before the setting replaces the default.
        const QUrl url(defaults.string(key).trimmed(), QUrl::StrictMode);
        const bool usable =
            url.isValid() && !url.host().isEmpty() && (url.scheme() == "https" || url.scheme() == "http");
        return usable ? url : QUrl(fallback);
    };
    return {read(geocoderKey, defaultGeocoder), read(zipCodesKey, defaultZipCodes)};
}

bool isUSZip(const QString& text)
{
    // With Unicode properties on, \d also matches decimal digits of other scripts, not just 0 to
    // 9.
    static const QRegularExpression zip(QStringLiteral("^\\d{5}(-\\d{4})?$"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    return zip.match(text).hasMatch();
}

QUrl openMeteoUrl(const QUrl& host, const QString& name, const std::optional<QString>& country)
{
    QUrl url = withPath(host, QStringLiteral("/v1/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), name);
    // One result is enough because parseOpenMeteo reads only the first element.
    query.addQueryItem(QStringLiteral("count"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("language"), QStringLiteral("en"));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    if (country)
        query.addQueryItem(QStringLiteral("countryCode"), *country);
    url.setQuery(query);
    return url;
}

QUrl zippopotamUrl(const QUrl& host, const QString& zip)
{
    return withPath(host, QStringLiteral("/us/") + zip);
}

// Coordinates must be JSON numbers here, the opposite of parseZippopotam. They alone decide
// success; a result without name strings still gives a place, with an empty name.
std::optional<Place> parseOpenMeteo(const QByteArray& body)
{
    const std::optional<QJsonObject> first = firstElement(body, QStringLiteral("results"));
    if (!first)
        return std::nullopt;
    const QJsonValue lat = first->value(QStringLiteral("latitude"));
    const QJsonValue lon = first->value(QStringLiteral("longitude"));
    if (!lat.isDouble() || !lon.isDouble())
        return std::nullopt;
    return Place{joinPresent(*first, QStringLiteral("name"), QStringLiteral("admin1")), lat.toDouble(), lon.toDouble()};
}

// Both coordinates must pass decimalText, so one bad value rejects the place rather than leaving a
// 0 in it.
std::optional<Place> parseZippopotam(const QByteArray& body)
{
    const std::optional<QJsonObject> first = firstElement(body, QStringLiteral("places"));
    if (!first)
        return std::nullopt;
    const std::optional<double> lat = decimalText(first->value(QStringLiteral("latitude")));
    const std::optional<double> lon = decimalText(first->value(QStringLiteral("longitude")));
    if (!lat || !lon)
        return std::nullopt;
    return Place{joinPresent(*first, QStringLiteral("place name"), QStringLiteral("state abbreviation")), *lat, *lon};
}

// The caller gets no handle to the job: destroying the context is the only way to cancel.
void lookup(const QString& query, const Hosts& hosts, QObject* context, std::function<void(const Outcome&)> done)
{
    (new Job(query, hosts, context, std::move(done)))->start();
}

} // namespace GeoLookup
