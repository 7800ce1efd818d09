/*
 * Merges the bars several sources report for one path into a single digit and writes it out.
 * Reports and the last digit sent are kept per path under one mutex. The file work comes after the
 * lock is released and uses only the local copy of the digit.
 */
#include "core/network/PulseBarsFile.h"

#include "core/base/AppIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace PulseBarsFile {

QString url()
{
    return QDir(AppIdentity::stateFolder()).filePath(fileName);
}

void Writer::write(int value, const QString& path, Clock::time_point now, Source source)
{
    if (value < 0 || value > 4)
        return;
    int worst = value;
    {
        std::lock_guard lock(m_mutex);
        PathState& state = m_paths[path];
        state.reports[source] = Report{value, now};
        // The report just stored has age zero and survives this sweep. With live values 4, 2 and
        // 3, `worst` ends at 2.
        for (auto it = state.reports.begin(); it != state.reports.end();) {
            if (now - it->second.at > staleAfter) {
                it = state.reports.erase(it);
                continue;
            }
            worst = std::min(worst, it->second.value);
            ++it;
        }
        if (state.last && state.last->value == worst && now - state.last->at < unchangedInterval)
            return;
        // Recorded before the attempt, so a failing write is not retried on every cycle.
        state.last = LastWrite{worst, now};
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const char digit = char('0' + worst);
    file.write(&digit, 1);
    file.commit();
}

void Writer::release(const QString& path, Source source)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_paths.find(path);
    if (it != m_paths.end())
        it->second.reports.erase(source);
}

} // namespace PulseBarsFile
