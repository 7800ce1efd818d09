#pragma once
// The desktop services the program reaches through our interfaces, made once at start-up and handed to
// the application, which hands each to the parts that use it. Tests hand in fakes; an empty member
// means "none" (never locked) or, for the factories, the platform's own.
#include <QString>
#include <functional>
#include <memory>

class KeychainStore;
class LocationSource;
class QObject;
class ScreenLockSignals;

struct PlatformServices {
    // Screen lock, display sleep, system sleep and session switches; not owned.
    ScreenLockSignals* lockSignals = nullptr;
    // The keyring store of a service name.
    std::function<std::shared_ptr<KeychainStore>(const QString& service)> secretStore = {};
    // A one-shot location fix.
    std::function<std::unique_ptr<LocationSource>()> locationSource = {};

    // The real ones: logind and the screen saver over D-Bus (owned by `owner`), the Secret Service, and
    // GeoClue through Qt Positioning.
    static PlatformServices system(QObject* owner);
};
