#pragma once
// The radio readings of one Wi-Fi interface. Linux asks no permission for the network name.
#include <QString>
#include <optional>

struct WifiReading {
    int rssi = 0;                // dBm; 0 when the radio reports none
    int noise = 0;               // dBm; 0 when the radio reports none
    std::optional<int> channel;  // the channel number, when connected
    int band = 0;                // 1: 2.4 GHz, 2: 5 GHz, 3: 6 GHz, 0: unknown
    double txRate = 0;           // Mbit/s; 0 or less when unknown
    std::optional<QString> ssid; // the network's name, when asked for and known

    bool operator==(const WifiReading&) const = default;
};

class WifiRadio {
public:
    virtual ~WifiRadio() = default;
    // The readings of the named interface, or none when it is not a Wi-Fi interface this source knows.
    // The name is read only when `withName` is true. Called on the main thread, so it must be quick.
    virtual std::optional<WifiReading> read(const QString& iface, bool withName) = 0;
};
