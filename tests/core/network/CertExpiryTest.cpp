/*
 * Checks the way from a domain name to the days its TLS certificate has left, as a whole and step
 * by step. Whole runs go through expiryOf, which waits in the event loop for the asynchronous
 * answer, with a local TLS server, a closed port and names that must be refused. The steps
 * between, from the domain list and client arguments through the certificate text and its end date
 * to the day count and its urgency, run on fixed input.
 */
#include "core/network/CertExpiry.h"

#include "core/base/Csv.h"
#include "support/TestLoop.h"
#include "support/TlsPeer.h"

#include <QLocale>
#include <QTimeZone>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// Turns the callback into a return value. An empty result can mean an answer without a value or no
// answer in time; the second also fails the test through the wait's own check.
std::optional<qint64> expiryOf(const QString& domain, quint16 port)
{
    QObject context;
    bool answered = false;
    std::optional<qint64> days;
    CertExpiry::expiry(domain, port, &context, [&](std::optional<qint64> d) {
        answered = true;
        days = d;
    });
    EXPECT_FALSE(answered); // never from inside the call
    EXPECT_TRUE(TestLoop::waitUntil([&] { return answered; }, 60000));
    return days;
}

} // namespace

TEST(CertExpiry, DaysLeftFromALiveServer)
{
    struct Case {
        int days;
        qint64 left;
        CertExpiry::Urgency urgency;
    };
    // A certificate made now for n days has a few seconds less than n days left: n - 1 whole days.
    for (const Case& c : {Case{40, 39, CertExpiry::Urgency::ok}, Case{20, 19, CertExpiry::Urgency::soon},
                          Case{5, 4, CertExpiry::Urgency::alert}}) {
        // The lifetime is fixed when the peer is built, so each case starts its own server.
        TlsPeer peer(c.days);
        const std::optional<qint64> left = expiryOf(QStringLiteral("127.0.0.1"), peer.port());
        ASSERT_TRUE(left.has_value()) << c.days;
        EXPECT_EQ(*left, c.left);
        EXPECT_EQ(CertExpiry::urgency(*left), c.urgency);
    }
}

TEST(CertExpiry, NoServerGivesNothing)
{
    // Listening on port 0 lets the system pick a free port. The probe closes at the end of its
    // block, which leaves a number nobody listens on.
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    EXPECT_EQ(expiryOf(QStringLiteral("127.0.0.1"), port), std::nullopt);
}

TEST(CertExpiry, UnsafeDomainsAreRefusedWithoutATool)
{
    // A leading dash would read as an option of the command, and a colon would clash with the port
    // that clientArgs appends.
    for (const char* domain : {"-x", "-oProxyCommand=touch", "host:8443", "user@host", "a b", "a/b", ""}) {
        EXPECT_FALSE(CertExpiry::allowed(QString::fromUtf8(domain))) << domain;
        // The refusal also has to arrive through the callback after the call has returned, since
        // expiryOf checks that.
        EXPECT_EQ(expiryOf(QString::fromUtf8(domain), 443), std::nullopt) << domain;
    }
    EXPECT_TRUE(CertExpiry::allowed(QStringLiteral("example.com")));
    EXPECT_EQ(CertExpiry::clientArgs(QStringLiteral("example.com"), 443),
              (QStringList{"s_client", "-servername", "example.com", "-connect", "example.com:443"}));
}

TEST(CertExpiry, DomainList)
{
    struct Case {
        QString value;
        QStringList domains;
    };
    const QStringList defaults = csv(CertExpiry::defaultDomains);
    // Commas and blanks both separate, in any mix, and a repeated name keeps its first place:
    // "alpha, beta alpha" gives alpha, beta. A blank value falls back to the defaults just as a
    // missing key does.
    for (const Case& c : {Case{"alpha, beta alpha", {"alpha", "beta"}}, Case{"  ", defaults}, Case{"", defaults},
                          Case{"a,,b  c", {"a", "b", "c"}}}) {
        EXPECT_EQ(CertExpiry::domains({{"domains", c.value}}), c.domains) << c.value.toStdString();
    }
    EXPECT_EQ(CertExpiry::domains({}), defaults);
}

TEST(CertExpiry, CertificateBlock)
{
    const QString pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----";
    // Of two blocks only the first is kept, without the text before it and with a newline added at
    // its end.
    EXPECT_EQ(CertExpiry::certificateBlock("depth=0\n" + pem + "\n---\n" + pem), pem + "\n");
    EXPECT_EQ(CertExpiry::certificateBlock("-----BEGIN CERTIFICATE-----\nMIIB\n"), std::nullopt);
    EXPECT_EQ(CertExpiry::certificateBlock("-----begin certificate-----\nx\n-----end certificate-----"), std::nullopt);
    EXPECT_EQ(CertExpiry::certificateBlock("-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----"), std::nullopt);
}

TEST(CertExpiry, EndDateReadsInEnglishUnderAnyLocale)
{
    // The user's locale must not change how openssl's English month names read.
    const QLocale before;
    // Qt and the C library keep separate locales, so both are switched. setlocale changes nothing
    // where the German locale is not installed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        QString out;
        std::optional<QDateTime> end;
    };
    const QDateTime jan5(QDate(2030, 1, 5), QTime(12, 0), QTimeZone::utc());
    for (const Case& c : {
             Case{"notAfter=Jan 5 12:00:00 2030 GMT\n", jan5},
             Case{"notAfter=Jan  5 12:00:00 2030 GMT\n", jan5},
             Case{"warning\nnotAfter=Dec 31 23:59:59 2029 GMT",
                  QDateTime(QDate(2029, 12, 31), QTime(23, 59, 59), QTimeZone::utc())},
             Case{"notAfter=Mai 5 12:00:00 2030 GMT\n", std::nullopt},
             Case{"notAfter=Feb 30 12:00:00 2030 GMT\n", std::nullopt},
             Case{"notAfter=Jan 5 2030 GMT\n", std::nullopt},
             Case{"notBefore=Jan 5 12:00:00 2030 GMT\n", std::nullopt},
             Case{"unable to load certificate\n", std::nullopt},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(CertExpiry::notAfter(c.out), c.end) << c.out.toStdString();
    }
    // Both locales are process-wide and would leak into later tests. The loop uses EXPECT, which
    // does not return early, so these lines are reached after a failed case too.
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, "C");
}

TEST(CertExpiry, DaysTruncateTowardZero)
{
    const QDateTime now(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
    struct Case {
        qint64 seconds;
        qint64 days;
    };
    // A certificate that ended 12 hours ago has 0 days left, not -1; after 36 hours, -1.5 days
    // become -1.
    for (const Case& c :
         {Case{qint64(29.9 * 86400), 29}, Case{-12 * 3600, 0}, Case{-36 * 3600, -1}, Case{30 * 86400, 30}}) {
        EXPECT_EQ(CertExpiry::daysLeft(now.addSecs(c.seconds), now), c.days) << c.seconds;
    }
    struct Colour {
        qint64 days;
        CertExpiry::Urgency urgency;
    };
    // The values sit on both sides of each limit: ok from 30 days, soon from 14 to 29, alert below
    // 14, expired ones included.
    for (const Colour& c : {Colour{30, CertExpiry::Urgency::ok}, Colour{29, CertExpiry::Urgency::soon},
                            Colour{14, CertExpiry::Urgency::soon}, Colour{13, CertExpiry::Urgency::alert},
                            Colour{0, CertExpiry::Urgency::alert}, Colour{-5, CertExpiry::Urgency::alert}}) {
        EXPECT_EQ(CertExpiry::urgency(c.days), c.urgency) << c.days;
    }
}
