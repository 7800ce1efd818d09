#pragma once
// When each pinged host's present silence began, one record per host for every pulse panel of the program:
// a panel opened in a second window shows how long the host has been down, not how long it has pinged it.
// The application makes one and hands it to every pulse widget; a host no panel lists any more is
// forgotten, so a host pinned again starts afresh. Main thread only.
#include "core/network/PulseModel.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class PulseOutages {
public:
    // The hosts `panel` pings from now on (none: the panel is gone).
    void watch(const void* panel, const QStringList& hosts);
    void forget(const void* panel) { watch(panel, {}); }
    // One cycle of some panel, its pings sent at `sentAt` (the cycles' clock): a reply ends the host's
    // silence, a miss begins one unless it has begun. Hosts no panel lists are passed over.
    void record(const PulseModel::Results& results, double sentAt);
    // When the host's present run of misses began; none while it answers, or when no panel lists it.
    std::optional<double> silentSince(const QString& host) const;

private:
    static QString key(const QString& host) { return host.toLower(); }
    bool watched(const QString& key) const;

    QHash<const void*, QStringList> m_panels; // the hosts of each panel, as keys
    QHash<QString, double> m_since;
};
