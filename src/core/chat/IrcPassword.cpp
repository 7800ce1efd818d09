// The IRC password lives in the keyring under one account per server, port and nick.
#include "core/chat/IrcConfig.h"
#include "core/shell/Keychain.h"

namespace {

// Deletes from the preferred store first, then the legacy one; statuses are not looked at.
void removeEverywhere(const QString& account)
{
    const KeychainVault stores = Keychain::vault();
    if (stores.modern)
        stores.modern->remove(account);
    stores.legacy->remove(account);
}

} // namespace

std::optional<QString> IrcConfig::passwordFromKeychain(const IrcConfig& config)
{
    std::optional<QString> password = Keychain::get(config.keychainAccount());
    if (!password || password->isEmpty())
        return std::nullopt;
    return password;
}

bool IrcConfig::hasPassword(const IrcConfig& config)
{
    return passwordFromKeychain(config).has_value();
}

bool IrcConfig::savePassword(const std::optional<QString>& password, const IrcConfig& config)
{
    const bool ok = Keychain::set(config.keychainAccount(), password);
    if (ok)
        dropLegacyGlobalPassword();
    return ok;
}

void IrcConfig::clearPassword(const IrcConfig& config)
{
    removeEverywhere(config.keychainAccount());
}

void IrcConfig::dropLegacyGlobalPassword()
{
    removeEverywhere(legacyKeychainAccount);
}
