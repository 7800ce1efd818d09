// The IRC password lives in the keyring under one account per server, port and nick.
#include "core/base/Keychain.h"
#include "core/chat/IrcConfig.h"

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
    Keychain::set(config.keychainAccount(), std::nullopt); // removes it from every store
}

void IrcConfig::dropLegacyGlobalPassword()
{
    Keychain::set(legacyKeychainAccount, std::nullopt);
}
