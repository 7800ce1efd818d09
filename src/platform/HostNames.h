#pragma once
// The machine's names as systemd-hostnamed keeps them: the pretty name someone gave the machine and the
// static host name. Either is none when hostnamed does not answer (no system bus, as in containers and
// tests, or no hostnamed) or holds no such name.
#include <QString>
#include <optional>

struct HostNames {
    std::optional<QString> pretty;
    std::optional<QString> staticName;

    bool operator==(const HostNames&) const = default;

    // Asks hostnamed on the system bus (DBUS_SYSTEM_BUS_ADDRESS when set) with a short timeout, so a
    // missing bus or service delays nobody. Safe from any thread; needs no Qt event loop.
    static HostNames fromHostnamed();
};
