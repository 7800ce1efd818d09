/*
 * Keeps the start of each host's current silence, shared between panels and keyed by the
 * lower-case name. watch() decides which hosts count, and record() sets or clears starts for those
 * alone. A panel therefore has to call watch() before its results have an effect.
 */
#include "core/network/PulseOutages.h"

void PulseOutages::watch(const void* panel, const QStringList& hosts)
{
    QStringList keys;
    for (const QString& host : hosts)
        keys << key(host);
    if (keys.isEmpty())
        m_panels.remove(panel);
    else
        m_panels.insert(panel, keys);
    // This sweep follows the update of the panel's list, so a host another panel still lists keeps
    // its start.
    for (auto it = m_since.begin(); it != m_since.end();) {
        if (watched(it.key()))
            ++it;
        else
            it = m_since.erase(it);
    }
}

void PulseOutages::record(const PulseModel::Results& results, double sentAt)
{
    for (auto it = results.constBegin(); it != results.constEnd(); ++it) {
        const QString k = key(it.key());
        if (!watched(k))
            continue;
        if (it.value())
            m_since.remove(k);
        else if (!m_since.contains(k))
            m_since.insert(k, sentAt);
    }
}

std::optional<double> PulseOutages::silentSince(const QString& host) const
{
    const auto found = m_since.constFind(key(host));
    if (found == m_since.constEnd())
        return std::nullopt;
    return *found;
}

bool PulseOutages::watched(const QString& key) const
{
    for (const QStringList& keys : m_panels)
        if (keys.contains(key))
            return true;
    return false;
}
