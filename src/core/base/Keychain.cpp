#include "core/base/Keychain.h"

#include "core/base/StrictDecode.h"
#include "platform/SecretServiceStore.h"

#include <QMutex>
#include <QMutexLocker>

namespace Keychain {

namespace {

struct State {
    QMutex lock;
    QString service = releaseService;
    StoreFactory factory = platformStores();
    std::optional<std::pair<QString, KeychainVault>> cached;
};

State& state()
{
    static State instance;
    return instance;
}

KeychainVault build(const QString& service, const StoreFactory& factory)
{
    KeychainVault built;
    built.legacy = factory.legacy(service);
    if (factory.modern) {
        std::shared_ptr<KeychainStore> modern = factory.modern(service);
        if (modern && modern->isAvailable())
            built.modern = std::move(modern);
    }
    return built;
}

} // namespace

QString service()
{
    State& s = state();
    QMutexLocker lock(&s.lock);
    return s.service;
}

void setService(const QString& service)
{
    State& s = state();
    QMutexLocker lock(&s.lock);
    s.service = service;
}

StoreFactory platformStores()
{
    return {.legacy = [](const QString& service) { return std::make_shared<SecretServiceStore>(service); },
            .modern = {}};
}

void setStoreFactory(StoreFactory factory)
{
    State& s = state();
    QMutexLocker lock(&s.lock);
    s.factory = std::move(factory);
    s.cached.reset();
}

KeychainVault vault()
{
    State& s = state();
    QMutexLocker lock(&s.lock);
    if (s.cached && s.cached->first == s.service)
        return s.cached->second;
    s.cached.emplace(s.service, build(s.service, s.factory));
    return s.cached->second;
}

bool usesDataProtectionKeychain()
{
    return vault().modern != nullptr;
}

std::optional<QString> get(const QString& account)
{
    const KeychainVault stores = vault();
    std::optional<QByteArray> data;
    if (stores.modern)
        data = stores.modern->read(account);
    if (!data) {
        data = stores.legacy->read(account);
        if (!data)
            return std::nullopt;
        if (stores.modern)
            KeychainMigration::migrateOne(account, *data, *stores.legacy, *stores.modern);
    }
    if (data->isEmpty())
        return QStringLiteral("");
    return StrictDecode::utf8(*data);
}

bool set(const QString& account, const std::optional<QString>& value)
{
    const KeychainVault stores = vault();
    if (value && !value->isEmpty())
        return stores.write(account, value->toUtf8());
    // Both removals run whatever the first gave, so neither store keeps a copy it could have dropped.
    const bool modernGone = !stores.modern || stores.modern->remove(account) == KeychainStore::success;
    const bool legacyGone = stores.legacy->remove(account) == KeychainStore::success;
    return modernGone && legacyGone;
}

KeychainMigration::Report migrateLegacyItems()
{
    const KeychainVault stores = vault();
    if (!stores.modern)
        return {};
    return KeychainMigration::migrate(*stores.legacy, *stores.modern, stores.legacy->accounts());
}

} // namespace Keychain
