#pragma once
// What the network section shows, without a view: how many connection rows, the Wi-Fi line, the
// network-name text, the signal level and its colour, the TCP state labels and the cut texts.
#include "core/network/NetIface.h"
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetTone.h"

#include <QString>
#include <optional>

namespace NetSectionText {

using Tone = WidgetTone;

inline const QString noLink = QStringLiteral("no active Wi-Fi / Ethernet link");

// "connections": a whole decimal number (a sign allowed) clamped to 0…10; 3 when it does not read.
int maxConns(const WidgetConfig& config);
// "ssid" is exactly "on".
bool wantsSSID(const WidgetConfig& config);

// "ch 36 · 5G · 433 Mb/s"; empty when the radio told neither.
QString wifiLine(const NetIface& iface);
// The quoted network name while the state is "on", the waiting or denied text, or none.
std::optional<QString> ssidText(const NetIface& iface, const QString& ssidState);

// Bars lit for a signal: 4 from -55 dBm, 3 from -65, 2 from -75, 1 from -85, else 0.
int signalLevel(int rssi);
Tone rssiTone(int rssi);
// "noise -90 · SNR 20"
QString noiseText(int rssi, int noise);

QString stateShort(const QString& state);
Tone stateTone(const QString& state);

// The address row's label: "10.0.0.5 → gw 10.0.0.1", or the address alone.
QString addressLabel(const NetIface& iface);
// "err/drop  Σ ↓1.2 MB ↑340 kB", its value "3 / 0" and the colour of both.
QString totalsLabel(const NetIface& iface);
QString totalsValue(const NetIface& iface);
Tone totalsTone(const NetIface& iface);
// A byte count in the platform's decimal style (powers of 1000).
QString byteCount(std::uint64_t bytes);

// An app name longer than 12 characters: its first 11 and "…". A remote text longer than 30: its first
// 29 and "…". Characters as the user sees them.
QString appText(const QString& app);
QString remoteText(const QString& remoteAndPort);

} // namespace NetSectionText
