#pragma once
// Every secret the user types (API keys, IRC passwords, secret widget fields) lives here and nowhere else:
// text per account name under one service name, in the desktop's keyring. Calls come from the main thread,
// widget tasks and the start-up sweep at once; only the cached vault is locked, the stores take
// concurrent calls.
#include "core/base/KeychainMigration.h"
#include "core/base/KeychainVault.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Keychain {

inline const QString releaseService = QStringLiteral("studio.zelvane.QuorTerm");
inline const QString developmentService = QStringLiteral("studio.zelvane.QuorTerm.dev");

// The service every item is stored under; AppIdentity::configure switches a development copy.
QString service();
void setService(const QString& service);

// How the stores of a service are made. `modern` may be empty or return none: there is no such flavour.
struct StoreFactory {
    std::function<std::shared_ptr<KeychainStore>(const QString& service)> legacy;
    std::function<std::shared_ptr<KeychainStore>(const QString& service)> modern;
};
// The platform's: the Secret Service, one flavour.
StoreFactory platformStores();
// Replaces how stores are made (tests); the next vault() builds afresh.
void setStoreFactory(StoreFactory factory);

// The vault of the current service, built once per service name; building probes the preferred flavour.
KeychainVault vault();
bool usesDataProtectionKeychain();

// The value, from the preferred store, else the legacy one (moving it over on the way). None when there is
// no item, the keyring cannot be reached, or the bytes are not UTF-8.
std::optional<QString> get(const QString& account);

// Stores a value; none or empty removes the item from every store. True only when the value is stored,
// or when every removal succeeded (an item that was not there counts as removed): a secret the user
// cleared must not stay behind while the caller believes it gone.
bool set(const QString& account, const std::optional<QString>& value);

// The launch sweep: every legacy item into the preferred store. With one flavour there is nothing to move
// and the report says `available` false.
KeychainMigration::Report migrateLegacyItems();

} // namespace Keychain
