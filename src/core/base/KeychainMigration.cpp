/*
 * Moves secrets between stores, deleting the old copy only once the new store is known to hold the
 * item.
 */
#include "core/base/KeychainMigration.h"

namespace KeychainMigration {

bool migrateOne(const QString& account, const QByteArray& data, KeychainStore& legacy, KeychainStore& modern)
{
    // An item already in the modern store wins; the legacy value is dropped, not compared.
    if (modern.read(account)) {
        legacy.remove(account);
        return true;
    }
    if (modern.write(account, data) == KeychainStore::success && modern.read(account) == data) {
        legacy.remove(account);
        return true;
    }
    // Clears what a failed attempt may have left, since the test above would take it for a
    // finished move next time.
    modern.remove(account);
    return false;
}

Report migrate(KeychainStore& legacy, KeychainStore& modern, const QStringList& accounts)
{
    Report report{.available = true};
    for (const QString& account : accounts) {
        const std::optional<QByteArray> data = legacy.read(account);
        // An account that cannot be read appears in neither list of the report.
        if (!data)
            continue;
        (migrateOne(account, *data, legacy, modern) ? report.migrated : report.failed).append(account);
    }
    return report;
}

} // namespace KeychainMigration
