#include "core/base/KeychainVault.h"

bool KeychainVault::write(const QString& account, const QByteArray& data) const
{
    if (modern) {
        if (modern->write(account, data) == KeychainStore::success) {
            if (modern->read(account) == data) {
                legacy->remove(account);
                return true;
            }
            modern->remove(account); // a copy that does not read back is worse than none
        }
    }
    return legacy->write(account, data) == KeychainStore::success;
}
