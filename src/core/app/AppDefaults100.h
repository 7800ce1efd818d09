#pragma once
// The settings adjustments of release 1.0.0, applied once per launch before any window: defaults for two
// widget settings, a one-time reset of the assistant's screen sharing, and the keyring sweep, which
// runs on a worker thread so that start-up never waits for the keyring.
#include "core/base/KeychainMigration.h"

#include <QString>
#include <functional>
#include <optional>

class Defaults;

namespace AppDefaults100 {

inline const QString sshShareLoginKey = QStringLiteral("sshShareLogin");
inline const QString screenContextKey = QStringLiteral("grokScreenContext");
inline const QString migratedKey = QStringLiteral("grokScreenContextMigrated100");

using Sweep = std::function<KeychainMigration::Report()>;

// registerAndMigrate(), then startKeychainSweep(); returns without waiting for the sweep.
void apply(Defaults& defaults, Sweep sweep);

// Registers "sshShareLogin" = true and "grokScreenContext" = false; while "grokScreenContextMigrated100"
// is not true, stores false for the screen sharing and then marks the reset as done.
void registerAndMigrate(Defaults& defaults);

// Runs `sweep` (the keychain's migrateLegacyItems in the program) once on the global thread pool and logs
// its report; an empty one does nothing.
void startKeychainSweep(Sweep sweep);

// The log line for a sweep's report; none when there is nothing to say.
std::optional<QString> logLine(const KeychainMigration::Report& report);

} // namespace AppDefaults100
