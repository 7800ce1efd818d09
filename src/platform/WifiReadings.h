#pragma once
// Reading Wi-Fi facts out of what Linux gives: a frequency's channel and band, `iw dev IF link`'s
// report, and /proc/net/wireless's signal and noise levels.
#include "platform/WifiRadio.h"

#include <QString>
#include <optional>

namespace WifiReadings {

struct Channel {
    int number = 0;
    int band = 0; // 1: 2.4 GHz, 2: 5 GHz, 3: 6 GHz

    bool operator==(const Channel&) const = default;
};

// The channel of a centre frequency in MHz; none outside the three Wi-Fi bands.
std::optional<Channel> channel(double mhz);

// `iw dev IF link`: none when it is not connected or says nothing usable.
std::optional<WifiReading> iwLink(const QString& text);

struct Levels {
    int rssi = 0;  // dBm; 0 when none
    int noise = 0; // dBm; 0 when none

    bool operator==(const Levels&) const = default;
};

// The interface's line of /proc/net/wireless; none when it has no line.
std::optional<Levels> procWireless(const QString& text, const QString& iface);

} // namespace WifiReadings
