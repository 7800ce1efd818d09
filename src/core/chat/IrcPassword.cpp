// The IRC password lives in the keyring under one account per server, port and nick.
#include "core/base/Keychain.h"
#include "core/chat/IrcConfig.h"

std::optional<QString> IrcConfig::passwordFromKeychain(const Keychain& keychain, const IrcConfig& config)
{
    std::optional<QString> password = keychain.get(config.keychainAccount());
    // A stored but empty password counts as none, so hasPassword() answers false for it too.
    if (!password || password->isEmpty())
        return std::nullopt;
    return password;
}

bool IrcConfig::hasPassword(const Keychain& keychain, const IrcConfig& config)
{
    return passwordFromKeychain(keychain, config).has_value();
}

bool IrcConfig::savePassword(const Keychain& keychain, const std::optional<QString>& password, const IrcConfig& config)
{
    const bool ok = keychain.set(config.keychainAccount(), password);
    // The old shared item goes only after the write has succeeded; a failed save leaves it in
    // place. Passing no password goes the same way, so a successful removal drops the old item as
    // well.
    if (ok)
        dropLegacyGlobalPassword(keychain);
    return ok;
}

void IrcConfig::clearPassword(const Keychain& keychain, const IrcConfig& config)
{
    // The result is ignored, and unlike savePassword() this leaves the old shared item alone.
    keychain.set(config.keychainAccount(), std::nullopt); // removes it from every store
}

void IrcConfig::dropLegacyGlobalPassword(const Keychain& keychain)
{
    keychain.set(legacyKeychainAccount, std::nullopt);
}
