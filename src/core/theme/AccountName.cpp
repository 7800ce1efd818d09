/*
 * Looks up the current user in the account database and picks a displayable name. fullName() does
 * the lookup and fromAccount() the choosing, so a failed lookup ends in the same fallback, with
 * USER as the login.
 */
#include "core/theme/AccountName.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

QString AccountName::fromAccount(const QByteArray& gecos, const QByteArray& login)
{
    // GECOS is "Full Name,Room,Work phone,Home phone,Other"; only the first field is a name.
    const qsizetype comma = gecos.indexOf(',');
    const QString name = QString::fromUtf8(comma < 0 ? gecos : gecos.left(comma)).trimmed();
    if (!name.isEmpty())
        return name;
    return QString::fromUtf8(login).trimmed();
}

QString AccountName::fullName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() returns -1 when the system states no limit, hence the fixed size.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return fromAccount({}, qgetenv("USER"));
    return fromAccount(QByteArray(found->pw_gecos ? found->pw_gecos : ""),
                       QByteArray(found->pw_name ? found->pw_name : ""));
}
