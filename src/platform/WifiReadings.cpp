/*
 * Parses text from Linux's wireless tools into channel, band and level values, without touching
 * any device. iwLink() passes the frequency it finds through channel(), and procWireless() passes
 * its level fields through dbm(). An absent result means no link or no matching interface, while a
 * single missing value keeps its default.
 */
#include "platform/WifiReadings.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

// Drivers give levels as signed dBm, or as their unsigned byte (256 − |dBm|); -256 and 0 mean none.
int dbm(QStringView field)
{
    bool ok = false;
    // The levels can carry a trailing dot, as in "-56.", which is removed before conversion.
    double value = field.trimmed().toString().remove(u'.').toDouble(&ok);
    if (!ok)
        return 0;
    // Undoes the unsigned byte form: 200 becomes 200 - 256 = -56. Values from 0 to 63 are left as
    // they are and end up as 0 below.
    if (value > 63 && value <= 255)
        value -= 256;
    if (value <= -256 || value >= 0 || value < -200)
        return 0;
    return int(value);
}

} // namespace

namespace WifiReadings {

std::optional<Channel> channel(double mhz)
{
    // Rounding to whole MHz comes first; the divisions below then count 5 MHz steps, so 2437 gives
    // (2437 - 2407) / 5 = 6 and 5180 gives 36.
    const int f = int(std::lround(mhz));
    // Channel 14 lies off the 5 MHz grid of the other 2.4 GHz channels.
    if (f == 2484)
        return Channel{14, 1};
    if (f >= 2412 && f <= 2472)
        return Channel{(f - 2407) / 5, 1};
    if (f >= 5150 && f <= 5895)
        return Channel{(f - 5000) / 5, 2};
    // The 6 GHz formula would give -3 here, so this channel has its own case.
    if (f == 5935)
        return Channel{2, 3};
    if (f >= 5955 && f <= 7115)
        return Channel{(f - 5950) / 5, 3};
    return std::nullopt;
}

std::optional<WifiReading> iwLink(const QString& text)
{
    if (!text.startsWith(QStringLiteral("Connected to")))
        return std::nullopt;
    static const QRegularExpression ssid(QStringLiteral("^\\s*SSID: (.*)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression freq(QStringLiteral("^\\s*freq: ([0-9.]+)"), QRegularExpression::MultilineOption);
    static const QRegularExpression signal(QStringLiteral("^\\s*signal: (-?[0-9]+) dBm"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression tx(QStringLiteral("^\\s*tx bitrate: ([0-9.]+) MBit/s"),
                                       QRegularExpression::MultilineOption);
    WifiReading r;
    if (const auto m = ssid.match(text); m.hasMatch())
        r.ssid = m.captured(1);
    // A frequency outside the known bands leaves the channel empty and the band 0, but the rest of
    // the reading stands.
    if (const auto m = freq.match(text); m.hasMatch())
        if (const std::optional<Channel> c = channel(m.captured(1).toDouble())) {
            r.channel = c->number;
            r.band = c->band;
        }
    if (const auto m = signal.match(text); m.hasMatch())
        r.rssi = m.captured(1).toInt();
    if (const auto m = tx.match(text); m.hasMatch())
        r.txRate = m.captured(1).toDouble();
    return r;
}

std::optional<Levels> procWireless(const QString& text, const QString& iface)
{
    // "wlan0: 0000   54.  -56.  -256        0      0      0      0     12        0"
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        // The whole name is compared, so "wlan1" does not match the line of "wlan10"; header lines
        // without a colon are skipped.
        if (colon <= 0 || line.left(colon).trimmed() != iface)
            continue;
        const QList<QStringView> f = line.mid(colon + 1).split(u' ', Qt::SkipEmptyParts);
        // The interface is listed but its line is too short, so the levels are zero rather than
        // absent.
        if (f.size() < 4)
            return Levels{};
        // Fields 0 and 1 are the status and link quality. The sample line above yields -56 for the
        // signal and 0 for the noise, since -256 means none.
        return Levels{dbm(f[2]), dbm(f[3])};
    }
    return std::nullopt;
}

} // namespace WifiReadings
