/*
 * Looks up the real user id in the password database and falls back to the environment when that
 * yields no name.
 */
#include "core/term/LoginName.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

QString LoginName::current()
{
    // A result of -1 means no fixed limit, hence the default size. The entry's strings live in
    // this buffer.
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    // Containers often run with a uid the database does not know.
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}
