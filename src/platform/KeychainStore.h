#pragma once
// One place secrets can live: the rules of the keychain (core/base/Keychain) are written against this, so
// they run the same over the desktop's secret service and over an in-memory store in tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class KeychainStore {
public:
    using Status = qint32;
    static constexpr Status success = 0;
    static constexpr Status failure = -1;

    static inline const QString probeAccount = QStringLiteral("quorterm-availability-probe");

    virtual ~KeychainStore() = default;

    // The item's bytes; none when there is no item or it cannot be read.
    virtual std::optional<QByteArray> read(const QString& account) = 0;
    // Replaces the item; `success` or a failure status.
    virtual Status write(const QString& account, const QByteArray& data) = 0;
    // Removes the item; an item that was not there counts as `success`.
    virtual Status remove(const QString& account) = 0;
    // The account names of every item of this store's service, in the order the store gives them.
    virtual QStringList accounts() = 0;

    // Whether this store takes writes at all: a throwaway item is written and removed again.
    bool isAvailable()
    {
        const Status status = write(probeAccount, QByteArrayLiteral("probe"));
        remove(probeAccount);
        return status == success;
    }
};
