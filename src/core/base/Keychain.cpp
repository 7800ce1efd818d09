/*
 * Reads and writes secrets through one or two stores, preferring the modern one when it is there.
 * Every operation first takes a copy of the cached vault and then works without the lock, so a
 * slow store does not hold up other threads once the vault is built. Reading moves an item to the
 * modern store as a side effect.
 */
#include "core/base/Keychain.h"

#include "core/base/StrictDecode.h"
#include "platform/SecretServiceStore.h"

#include <QMutexLocker>

Keychain::StoreFactory Keychain::platformStores()
{
    return {.legacy = [](const QString& service) { return std::make_shared<SecretServiceStore>(service); },
            .modern = {}};
}

Keychain::Keychain(StoreFactory factory, QString service) : m_factory(std::move(factory)), m_service(std::move(service))
{
}

KeychainVault Keychain::vault() const
{
    // Held while building too, so threads that arrive together at first use share one pair of
    // stores.
    QMutexLocker lock(&m_lock);
    if (m_vault)
        return *m_vault;
    KeychainVault built;
    // Called without a test, so every factory must supply this maker.
    built.legacy = m_factory.legacy(m_service);
    if (m_factory.modern) {
        std::shared_ptr<KeychainStore> modern = m_factory.modern(m_service);
        // Probed once: a store that is unavailable now stays unused for the life of this object.
        if (modern && modern->isAvailable())
            built.modern = std::move(modern);
    }
    m_vault = built;
    return built;
}

bool Keychain::usesDataProtectionKeychain() const
{
    return vault().modern != nullptr;
}

std::optional<QString> Keychain::get(const QString& account) const
{
    const KeychainVault stores = vault();
    std::optional<QByteArray> data;
    if (stores.modern)
        data = stores.modern->read(account);
    if (!data) {
        data = stores.legacy->read(account);
        if (!data)
            return std::nullopt;
        // The result is ignored on purpose of the read: the value is already in hand and is
        // returned even if the move fails.
        if (stores.modern)
            KeychainMigration::migrateOne(account, *data, *stores.legacy, *stores.modern);
    }
    if (data->isEmpty())
        return QStringLiteral("");
    return StrictDecode::utf8(*data);
}

bool Keychain::set(const QString& account, const std::optional<QString>& value) const
{
    const KeychainVault stores = vault();
    // An empty value is never stored; it takes the removal path below.
    if (value && !value->isEmpty())
        return stores.write(account, value->toUtf8());
    // Both removals run whatever the first gave, so neither store keeps a copy it could have dropped.
    const bool modernGone = !stores.modern || stores.modern->remove(account) == KeychainStore::success;
    const bool legacyGone = stores.legacy->remove(account) == KeychainStore::success;
    return modernGone && legacyGone;
}

KeychainMigration::Report Keychain::migrateLegacyItems() const
{
    const KeychainVault stores = vault();
    if (!stores.modern)
        return {};
    return KeychainMigration::migrate(*stores.legacy, *stores.modern, stores.legacy->accounts());
}
