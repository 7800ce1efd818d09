/*
 * Settles the stored settings first and only then starts the sweep, so whatever reads a setting
 * after apply() returns sees the final value, while the sweep may still be running. The sweep's
 * outcome is only logged, as the one line that logLine() makes of its report.
 */
#include "core/app/AppDefaults100.h"

#include "platform/Defaults.h"

#include <QThreadPool>

namespace AppDefaults100 {

void apply(Defaults& defaults, Sweep sweep)
{
    registerAndMigrate(defaults);
    startKeychainSweep(std::move(sweep));
}

void registerAndMigrate(Defaults& defaults)
{
    defaults.registerDefaults({{sshShareLoginKey, true}, {screenContextKey, false}});
    if (defaults.boolValue(migratedKey))
        return;
    // Sharing the screen with the assistant starts off in this release, whatever an earlier one stored.
    defaults.set(screenContextKey, false);
    // Written after the reset: if the program stops between the two, the next launch finds no mark
    // and resets again, where the other order could skip the reset.
    defaults.set(migratedKey, true);
}

void startKeychainSweep(Sweep sweep)
{
    if (!sweep)
        return;
    QThreadPool::globalInstance()->start([sweep = std::move(sweep)] {
        if (const std::optional<QString> line = logLine(sweep()))
            qInfo("%s", qUtf8Printable(*line));
    });
}

std::optional<QString> logLine(const KeychainMigration::Report& report)
{
    if (!report.available)
        return QStringLiteral(
            "QuorTerm keychain: data-protection keyring not available; secrets stay in the login keyring");
    if (report.migrated.isEmpty() && report.failed.isEmpty())
        return std::nullopt;
    return QStringLiteral(
               "QuorTerm keychain: migrated %1 item(s) to this-device-only storage, %2 left in the login keyring (%3)")
        .arg(report.migrated.size())
        .arg(report.failed.size())
        .arg(report.failed.join(u','));
}

} // namespace AppDefaults100
