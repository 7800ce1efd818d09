#pragma once
// Secrets in the desktop's Secret Service (gnome-keyring, KeePassXC, KWallet's bridge) through libsecret.
// libsecret is opened on the first operation (SecretLibrary); without it every operation fails and says why.
// One schema, "studio.zelvane.QuorTerm"; every item carries the attributes `service` and `account` and lives
// in the default collection, the user's local login keyring.
#include "platform/KeychainStore.h"

class SecretServiceStore final : public KeychainStore {
public:
    static constexpr const char* schemaName = "studio.zelvane.QuorTerm";

    explicit SecretServiceStore(const QString& service);
    QString service() const { return m_service; }

    std::optional<QByteArray> read(const QString& account) override;
    Status write(const QString& account, const QByteArray& data) override;
    Status remove(const QString& account) override;
    QStringList accounts() override;

    // Whether a secret service answers on the session bus, started by D-Bus activation when the bus knows
    // one. libsecret's own calls wait up to D-Bus' 25 s default, so every operation asks this first: with no
    // session bus at all it answers false at once (rather than let GLib launch a bus of its own), and a
    // service that did not answer is not asked again for a while. `why` receives the reason on false.
    static bool serviceAnswers(QString* why = nullptr);

private:
    QString m_service;
};
