// Feeds arbitrary bytes to what the certificate widget reads of the outside: openssl's client output (the
// certificate block handed on), its end-date line, and an entry of the user's domain list. Whatever the
// tool prints, a block is one whole PEM certificate block, a date reads only as a valid UTC moment whose
// days left and urgency agree, and an entry that reaches the tool is a safe domain on a port of 1 to 65535.
#include "core/network/CertExpiry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

void check(const QString& out)
{
    if (const auto block = CertExpiry::certificateBlock(out)) {
        require(block->startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----")));
        require(block->endsWith(QStringLiteral("-----END CERTIFICATE-----\n")));
        require(out.contains(block->chopped(1)));
    }
    if (const auto end = CertExpiry::notAfter(out)) {
        require(end->isValid() && end->offsetFromUtc() == 0);
        for (const QDateTime& now :
             {QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)}) {
            const qint64 days = CertExpiry::daysLeft(*end, now);
            const CertExpiry::Urgency urgency = CertExpiry::urgency(days);
            require((urgency == CertExpiry::Urgency::ok) == (days >= 30));
            require((urgency == CertExpiry::Urgency::alert) == (days < 14));
            // A later end never leaves fewer days.
            require(CertExpiry::daysLeft(end->addDays(1), now) >= days || !end->addDays(1).isValid());
        }
    }
    for (const QString& entry : out.split(u'\n')) {
        if (const auto target = CertExpiry::target(entry)) {
            require(target->port >= 1);
            require(CertExpiry::allowed(target->domain));
            require(!target->domain.contains(u'@') && !target->domain.contains(u':'));
            require(CertExpiry::clientArgs(target->domain, target->port).size() == 5);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
