#pragma once
// Every secret the user types (API keys, IRC passwords, secret widget fields) lives here and nowhere else:
// text per account name under one service name, in the desktop's keyring. The application makes one for
// its service and hands it to whoever reads or writes secrets. Calls come from the main thread, widget
// tasks and the start-up sweep at once; only the cached vault is locked, the stores take concurrent calls.
#include "core/base/KeychainMigration.h"
#include "core/base/KeychainVault.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Keychain {
public:
    static inline const QString releaseService = QStringLiteral("studio.zelvane.QuorTerm");
    static inline const QString developmentService = QStringLiteral("studio.zelvane.QuorTerm.dev");

    // How the stores of a service are made. `modern` may be empty or return none: there is no such flavour.
    struct StoreFactory {
        std::function<std::shared_ptr<KeychainStore>(const QString& service)> legacy = {};
        std::function<std::shared_ptr<KeychainStore>(const QString& service)> modern = {};
    };
    // The platform's: the Secret Service, one flavour.
    static StoreFactory platformStores();

    // The items of `service`, in the stores `factory` makes (on first use).
    explicit Keychain(StoreFactory factory = platformStores(), QString service = releaseService);
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    const QString& service() const { return m_service; }

    // The vault of the service, built once; building probes the preferred flavour.
    KeychainVault vault() const;
    bool usesDataProtectionKeychain() const;
    // Whether this platform has a second, data-protection flavour at all. Without one every secret is
    // where it belongs, in the one keyring, and there is nothing to move or to report.
    bool offersDataProtection() const { return bool(m_factory.modern); }

    // The value, from the preferred store, else the legacy one (moving it over on the way). None when there
    // is no item, the keyring cannot be reached, or the bytes are not UTF-8.
    std::optional<QString> get(const QString& account) const;

    // Stores a value; none or empty removes the item from every store. True only when the value is stored,
    // or when every removal succeeded (an item that was not there counts as removed): a secret the user
    // cleared must not stay behind while the caller believes it gone.
    bool set(const QString& account, const std::optional<QString>& value) const;

    // The launch sweep: every legacy item into the preferred store. With one flavour there is nothing to
    // move and the report says `available` false.
    KeychainMigration::Report migrateLegacyItems() const;

private:
    const StoreFactory m_factory;
    const QString m_service;
    mutable QMutex m_lock;
    mutable std::optional<KeychainVault> m_vault;
};
