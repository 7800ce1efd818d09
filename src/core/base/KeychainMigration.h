#pragma once
// Moving items from the legacy store into the preferred one. A copy counts only once it reads back
// unchanged; until then the legacy item stays, so a failed move never loses a secret.
#include "platform/KeychainStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace KeychainMigration {

struct Report {
    bool available = false;    // a preferred store exists
    QStringList migrated = {}; // now only in the preferred store
    QStringList failed = {};   // left in the legacy store

    bool operator==(const Report&) const = default;
};

// One item. An item already in `modern` wins and the legacy copy goes; otherwise it is copied, verified and
// the legacy copy removed, or the partial copy is removed and false returned.
bool migrateOne(const QString& account, const QByteArray& data, KeychainStore& legacy, KeychainStore& modern);

// Every listed account that the legacy store holds, in order; accounts it does not hold are in neither list.
Report migrate(KeychainStore& legacy, KeychainStore& modern, const QStringList& accounts);

} // namespace KeychainMigration
