#pragma once
// An in-memory keychain flavour for the keychain's rule tables, with the faults a real one can show.
#include "core/base/Keychain.h"
#include "platform/KeychainStore.h"

#include <QMap>
#include <memory>

class FakeKeychainStore final : public KeychainStore {
public:
    QMap<QString, QByteArray> items;
    Status writeStatus = success;  // anything else: writes fail and store nothing
    Status removeStatus = success; // anything else: removals fail and keep the item
    bool garbles = false;          // stored bytes come back altered

    std::optional<QByteArray> read(const QString& account) override
    {
        const auto it = items.constFind(account);
        if (it == items.constEnd())
            return std::nullopt;
        return *it;
    }

    Status write(const QString& account, const QByteArray& data) override
    {
        if (writeStatus != success)
            return writeStatus;
        items.insert(account, garbles ? data + QByteArrayLiteral("~") : data);
        return success;
    }

    Status remove(const QString& account) override
    {
        if (removeStatus != success)
            return removeStatus;
        items.remove(account);
        return success;
    }

    QStringList accounts() override { return items.keys(); }
};

// Both keychain flavours in memory, and a keychain on them. A test fixture derives from it to reach
// `legacy`, `modern` and `keychain`.
struct FakeKeychains {
    std::shared_ptr<FakeKeychainStore> legacy = std::make_shared<FakeKeychainStore>();
    std::shared_ptr<FakeKeychainStore> modern = std::make_shared<FakeKeychainStore>();
    Keychain keychain{{.legacy = [store = legacy](const QString&) { return store; },
                       .modern = [store = modern](const QString&) { return store; }}};
};
