/*
 * Turns settings and interface readings into the short texts, counts and tones of the network
 * section. The functions keep no state and can be called in any order; the view passes in an
 * interface record, a signal value or a state word and gets something ready to show. Related
 * functions split one row between them, as with the label, value and tone of the totals.
 */
#include "core/network/NetSectionText.h"

#include "core/base/Graphemes.h"

#include <QLocale>
#include <algorithm>
#include <limits>

namespace {

// Counts graphemes, so an emoji or accented letter is not split. Callers pass keep one below
// limit, which leaves room for the ellipsis.
QString cut(const QString& text, qsizetype keep, qsizetype limit)
{
    return Graphemes::count(text) > limit ? Graphemes::prefix(text, keep) + u'…' : text;
}

} // namespace

namespace NetSectionText {

int maxConns(const WidgetConfig& config)
{
    bool ok = false;
    const qlonglong n = value(config, QStringLiteral("connections"), QStringLiteral("3")).toLongLong(&ok);
    // Clamped while still 64-bit: 5000000000 gives 10, where narrowing to int first would change
    // the number.
    return ok ? int(std::clamp<qlonglong>(n, 0, 10)) : 3;
}

bool wantsSSID(const WidgetConfig& config)
{
    return value(config, QStringLiteral("ssid"), QStringLiteral("off")) == u"on";
}

QString wifiLine(const NetIface& iface)
{
    QStringList parts;
    if (iface.channel)
        parts << QStringLiteral("ch ") + *iface.channel;
    if (iface.txRate)
        parts << QString::asprintf("%.0f Mb/s", *iface.txRate);
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> ssidText(const NetIface& iface, const QString& ssidState)
{
    // While the state is "on" but no name is known, there is no text at all, not an empty pair of
    // quotes.
    if (ssidState == u"on")
        return iface.ssid ? std::optional<QString>(u'“' + *iface.ssid + u'”') : std::nullopt;
    if (ssidState == u"asking")
        return QStringLiteral("SSID: allow Location…");
    if (ssidState == u"denied")
        return QStringLiteral("SSID: Location denied");
    return std::nullopt;
}

int signalLevel(int rssi)
{
    if (rssi >= -55)
        return 4;
    if (rssi >= -65)
        return 3;
    if (rssi >= -75)
        return 2;
    if (rssi >= -85)
        return 1;
    return 0;
}

// The steps differ from those of signalLevel(), so bars and colour do not change together: -66
// lights 2 bars but is still ok, and -80 lights 1 bar with alert.
Tone rssiTone(int rssi)
{
    if (rssi >= -67)
        return Tone::ok;
    if (rssi >= -78)
        return Tone::warning;
    return Tone::alert;
}

QString noiseText(int rssi, int noise)
{
    return QStringLiteral("noise %1 · SNR %2").arg(noise).arg(rssi - noise);
}

// Accepts the spelling with or without an underscore in any case; a state not listed is shown in
// capitals, so "listen" becomes "LISTEN".
QString stateShort(const QString& state)
{
    const QString s = state.toLower();
    if (s == u"established")
        return QStringLiteral("ESTAB");
    if (s == u"synsent" || s == u"syn_sent")
        return QStringLiteral("SYN_SENT");
    if (s == u"closewait" || s == u"close_wait")
        return QStringLiteral("CLOSE_WAIT");
    if (s == u"timewait" || s == u"time_wait")
        return QStringLiteral("TIME_WAIT");
    return state.toUpper();
}

Tone stateTone(const QString& state)
{
    const QString s = state.toLower();
    if (s == u"established")
        return Tone::ok;
    if (s == u"closewait" || s == u"close_wait" || s == u"closed")
        return Tone::alert;
    return Tone::warning;
}

QString addressLabel(const NetIface& iface)
{
    return iface.gateway.isEmpty() ? iface.ip : iface.ip + QStringLiteral(" → gw ") + iface.gateway;
}

QString byteCount(std::uint64_t bytes)
{
    // Capped before the cast, as a count above the signed maximum would turn negative.
    const auto capped = qint64(std::min<std::uint64_t>(bytes, std::uint64_t(std::numeric_limits<qint64>::max())));
    return QLocale().formattedDataSize(capped, 1, QLocale::DataSizeSIFormat);
}

QString totalsLabel(const NetIface& iface)
{
    return QStringLiteral("err/drop  Σ ↓") + byteCount(iface.totalIn) + QStringLiteral(" ↑") +
           byteCount(iface.totalOut);
}

QString totalsValue(const NetIface& iface)
{
    return QStringLiteral("%1 / %2").arg(iface.errors).arg(iface.drops);
}

// Drops are tested first and outrank errors: 5 errors with 1 drop is alert, 5 errors alone only
// warning.
Tone totalsTone(const NetIface& iface)
{
    if (iface.drops > 0)
        return Tone::alert;
    if (iface.errors > 0)
        return Tone::warning;
    return Tone::ok;
}

// A name of 12 characters stays whole; one of 13 becomes 11 and the ellipsis, 12 again.
QString appText(const QString& app)
{
    return cut(app, 11, 12);
}

QString remoteText(const QString& remoteAndPort)
{
    return cut(remoteAndPort, 29, 30);
}

} // namespace NetSectionText
