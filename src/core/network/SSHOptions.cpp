/*
 * Checks the optional parts of an ssh command line and turns them into arguments. args() does no
 * checking, so isSafe() has to be asked first.
 */
#include "core/network/SSHOptions.h"

#include "core/network/SafeHost.h"

#include <algorithm>

namespace SSH {

namespace {

bool safePort(const QString& port)
{
    // Five digits at most keep toInt() from overflowing. "00022" passes as 22, while "65536" is
    // refused by the range check below.
    if (port.isEmpty() || port.size() > 5)
        return false;
    for (const QChar ch : port)
        if (ch < u'0' || ch > u'9')
            return false;
    const int value = port.toInt();
    return value >= 1 && value <= 65535;
}

bool safePath(const QString& path)
{
    if (!path.startsWith(u'/') || path.size() > 4096)
        return false;
    for (const QChar ch : path)
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format)
            return false;
    return true;
}

bool safeJump(const QString& jump)
{
    // Empty parts are kept, so "a,,b" puts an empty hop to the check instead of skipping it.
    const QStringList hops = jump.split(u',');
    return std::all_of(hops.begin(), hops.end(), [](const QString& hop) { return isSafeHost(hop); });
}

} // namespace

QStringList Options::args() const
{
    QStringList out;
    if (!port.isEmpty())
        out << QStringLiteral("-p") << port;
    if (!identity.isEmpty())
        out << QStringLiteral("-i") << identity;
    if (!jump.isEmpty())
        out << QStringLiteral("-J") << jump;
    return out;
}

bool isSafe(const Options& options)
{
    // An unset field passes because args() leaves it out.
    return (options.port.isEmpty() || safePort(options.port)) &&
           (options.identity.isEmpty() || safePath(options.identity)) &&
           (options.jump.isEmpty() || safeJump(options.jump));
}

} // namespace SSH
