#pragma once
// The stores of one keyring service: the one every item can live in, and a second, preferred flavour when
// the platform has one. On Linux there is one flavour (the Secret Service), so `modern` stays empty there;
// the two-flavour rules are kept because they are what moves items between flavours safely.
#include "platform/KeychainStore.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct KeychainVault {
    std::shared_ptr<KeychainStore> legacy;
    std::shared_ptr<KeychainStore> modern; // none when that flavour is missing or failed its probe

    // Stores the bytes in `modern` when it takes them and reads them back unchanged (then the legacy copy
    // goes); otherwise in `legacy`, after removing an unverified modern copy. True when a store holds them.
    bool write(const QString& account, const QByteArray& data) const;
};
