/*
 * Condenses the machine's interface addresses into one status line and keeps it in a file. line()
 * notes whether a tunnel is up and picks one link interface, whose address is masked before it
 * goes into the text. Writer::write() compares that text with its last write under the mutex, then
 * does the disk work after releasing it, so a slow disk does not hold up other callers at the
 * lock.
 */
#include "core/shell/NetLinks.h"

#include "core/base/AppIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>

namespace NetLinks {

namespace {

constexpr std::array<QStringView, 6> tunnelPrefixes{u"utun", u"ipsec", u"ppp", u"tun", u"tap", u"wg"};

// 169.254.x.x is the link-local range, which a machine assigns itself; an interface holding such
// an address counts neither as a link nor as a tunnel.
bool isRoutable(const QString& address)
{
    return !address.startsWith(QStringLiteral("169.254."));
}

// A name that could step outside the folder is no interface of ours.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

// The status line separates its fields with spaces and "=", so a name must hold neither: "br-lan"
// becomes "brlan".
QString lettersAndDigits(const QString& name)
{
    QString kept;
    for (const QChar ch : name)
        if (ch.isLetterOrNumber())
            kept += ch;
    return kept.left(maxNameLength);
}

} // namespace

QString url()
{
    return QDir(AppIdentity::stateFolder()).filePath(fileName);
}

bool isTunnel(const QString& name)
{
    return std::any_of(tunnelPrefixes.begin(), tunnelPrefixes.end(),
                       [&](QStringView prefix) { return name.startsWith(prefix); });
}

bool isLinkInterface(const QString& name, const QString& sysClassNet)
{
    if (!isPlainName(name))
        return false;
    // In sysfs, "device" points to the hardware behind an interface; purely virtual ones such as
    // loopback have none.
    const QDir entry(QDir(sysClassNet).filePath(name));
    return QFileInfo::exists(entry.filePath(QStringLiteral("device"))) ||
           QFileInfo::exists(entry.filePath(QStringLiteral("wireless"))) ||
           QFileInfo::exists(entry.filePath(QStringLiteral("phy80211")));
}

QString mask(const QString& address)
{
    // An IPv6 address does not split into four plain numbers and so gives the empty text.
    const QStringList pieces = address.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 4)
        return {};
    for (const QString& piece : pieces) {
        // toInt() alone would accept a sign or surrounding spaces, such as "+1".
        const bool digitsOnly =
            std::all_of(piece.begin(), piece.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
        bool isNumber = false;
        const int value = piece.toInt(&isNumber);
        if (!digitsOnly || !isNumber || value > 255)
            return {};
    }
    return pieces.first() + QStringLiteral(".\u2022.\u2022.\u2022");
}

QString line(const Addresses& addresses, const QString& sysClassNet)
{
    bool vpn = false;
    QStringList candidates;
    for (auto it = addresses.begin(); it != addresses.end(); ++it) {
        if (!isRoutable(it.value()))
            continue;
        if (isTunnel(it.key()))
            vpn = true;
        if (isLinkInterface(it.key(), sysClassNet))
            candidates.append(it.key());
    }
    std::sort(candidates.begin(), candidates.end()); // plain text order: "eth10" before "eth2"

    QString name = noLinkName;
    QString address;
    if (!candidates.isEmpty()) {
        name = candidates.first();
        address = mask(addresses.value(name));
    }
    // Each arg() call scans the text built so far, so a name holding "%3" would disturb the next
    // one; lettersAndDigits() has removed any percent sign.
    QString text = QStringLiteral("vpn=%1 if=%2 up=%3")
                       .arg(vpn ? QLatin1Char('1') : QLatin1Char('0'))
                       .arg(lettersAndDigits(name))
                       .arg(candidates.isEmpty() ? QLatin1Char('0') : QLatin1Char('1'));
    // An address that cannot be masked leaves out this field, while "up=1" stays.
    if (!address.isEmpty())
        text += QStringLiteral(" addr=") + address;
    return text;
}

void Writer::write(const Addresses& addresses, const QString& path, Clock::time_point now, const QString& sysClassNet)
{
    const QString text = line(addresses, sysClassNet);
    {
        std::lock_guard lock(m_mutex);
        // A new path or a changed line is written at once; the same line is written again only
        // after the interval.
        if (m_lastWrite && m_lastWrite->path == path && m_lastWrite->line == text &&
            now - m_lastWrite->at < unchangedInterval)
            return;
        // Recorded before the attempt, so a failing write is not retried on every tick.
        m_lastWrite = LastWrite{path, text, now};
    }
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write((text + u'\n').toUtf8());
    // The new content replaces the old file only here, so a reader does not see half a line.
    file.commit();
}

} // namespace NetLinks
