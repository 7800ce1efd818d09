/*
 * Fills in the real desktop services: the lock signals are made at once for the owner, the other
 * two are factories run on demand.
 */
#include "platform/PlatformServices.h"

#include "platform/DBusScreenLockSignals.h"
#include "platform/LocationSource.h"
#include "platform/SecretServiceStore.h"

PlatformServices PlatformServices::system(QObject* owner)
{
    return {.lockSignals = DBusScreenLockSignals::create(owner),
            .secretStore = [](const QString& service) { return std::make_shared<SecretServiceStore>(service); },
            .locationSource = [] { return LocationSource::platform(); }};
}
