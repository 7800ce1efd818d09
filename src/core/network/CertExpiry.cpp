/*
 * Finds how many whole days a server's certificate has left by running an external tool twice:
 * once to connect and print the certificate, once to print its end date. domains() and target()
 * turn configured text into checked hosts and ports, and expiry() chains the two runs, feeding the
 * output of the first into the second. The parsers in between keep no state and return nothing
 * when the text does not fit, so a failed connection and unreadable output both reach the caller
 * as an empty answer.
 */
#include "core/network/CertExpiry.h"

#include "core/base/Csv.h"
#include "core/base/Run.h"
#include "core/base/Uniq.h"
#include "core/network/SafeHost.h"

#include <QPointer>
#include <QTimeZone>
#include <cmath>

namespace CertExpiry {

QStringList domains(const WidgetConfig& config)
{
    return uniq(csv(value(config, QStringLiteral("domains"), defaultDomains)));
}

// A colon is refused because clientArgs() joins host and port with one, and target() splits at the
// last.
bool allowed(const QString& domain)
{
    return isSafeHost(domain) && !domain.contains(u':') && !domain.contains(u'@');
}

// "example.org:8443" gives port 8443, "example.org" the port passed in; "a:b:1" fails because
// "a:b" still holds a colon.
std::optional<Target> target(const QString& entry, quint16 port)
{
    const qsizetype colon = entry.lastIndexOf(u':');
    if (colon < 0)
        return allowed(entry) ? std::optional<Target>(Target{entry, port}) : std::nullopt;
    const QString digits = entry.mid(colon + 1);
    const QString domain = entry.first(colon);
    if (digits.isEmpty() || digits.size() > 5 || !allowed(domain))
        return std::nullopt;
    // Checked by hand because toInt() would also take a sign, as in "+443". At most five digits
    // cannot overflow it.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int value = digits.toInt();
    if (value < 1 || value > 65535)
        return std::nullopt;
    return Target{domain, quint16(value)};
}

// -servername lets a server that hosts several names pick the certificate for this one.
QStringList clientArgs(const QString& domain, quint16 port)
{
    return {QStringLiteral("s_client"), QStringLiteral("-servername"), domain, QStringLiteral("-connect"),
            domain + u':' + QString::number(port)};
}

std::optional<QString> certificateBlock(const QString& out)
{
    static const QString begin = QStringLiteral("-----BEGIN CERTIFICATE-----");
    static const QString end = QStringLiteral("-----END CERTIFICATE-----");
    const qsizetype from = out.indexOf(begin);
    if (from < 0)
        return std::nullopt;
    const qsizetype to = out.indexOf(end, from + begin.size());
    if (to < 0)
        return std::nullopt;
    return out.mid(from, to + end.size() - from) + u'\n';
}

std::optional<QDateTime> notAfter(const QString& out)
{
    static const QString prefix = QStringLiteral("notAfter=");
    QString line;
    for (const QString& candidate : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (candidate.startsWith(prefix)) {
            line = candidate.mid(prefix.size());
            break;
        }
    }
    // Month names are openssl's English ones, never the user's: read them from a fixed table.
    const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
    // Skipping empty parts matters for one-digit days, which are padded: "Jun  1 12:00:00 2030
    // GMT" still gives five parts. A missing notAfter line gives none and ends here.
    if (parts.size() != 5)
        return std::nullopt;
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An unknown month gives -1 + 1 = 0, which is rejected below.
    const int month = int(months.indexOf(parts[0])) + 1;
    bool dayOk = false, yearOk = false;
    const int day = parts[1].toInt(&dayOk);
    const int year = parts[3].toInt(&yearOk);
    const QDate date(year, month, dayOk ? day : 0);
    const QTime time = QTime::fromString(parts[2], QStringLiteral("HH:mm:ss"));
    const QString zone = parts[4].trimmed();
    if (month == 0 || !dayOk || !yearOk || !date.isValid() || !time.isValid() ||
        (zone != QLatin1String("GMT") && zone != QLatin1String("UTC")))
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

// 36 hours ahead gives 1; anything less than a day either side of now gives 0.
qint64 daysLeft(const QDateTime& end, const QDateTime& now)
{
    return now.secsTo(end) / 86400; // integer division truncates toward zero
}

Urgency urgency(qint64 days)
{
    if (days >= 30)
        return Urgency::ok;
    if (days >= 14)
        return Urgency::soon;
    return Urgency::alert;
}

void expiry(const QString& domain, quint16 port, QObject* context, Done done)
{
    if (!allowed(domain)) {
        // Still later, as every other answer is.
        QMetaObject::invokeMethod(
            context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // Only the printed text is judged, not how the run ended.
    Run::capture(
        toolPath, clientArgs(domain, port), clientTimeout, context, [context, done](const Run::Result& client) {
            const std::optional<QString> pem = certificateBlock(client.out);
            if (!pem) {
                done(std::nullopt);
                return;
            }
            Run::capture(toolPath, {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-enddate")},
                         pem->toUtf8(), dateTimeout, context, [done](const Run::Result& x509) {
                             const std::optional<QDateTime> end = notAfter(x509.out);
                             done(end ? std::optional<qint64>(daysLeft(*end, QDateTime::currentDateTimeUtc()))
                                      : std::nullopt);
                         });
        });
}

} // namespace CertExpiry
