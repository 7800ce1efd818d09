/*
 * Turns cycles of ping results into a history per host, transitions between down and up, and one
 * overall signal strength. record() adds each result to its host's track and moves the down flag;
 * upCount(), downCount() and bars() work out their answers from those tracks on every call. The
 * host list governs all of them: results for unlisted hosts are ignored, so the list has to be set
 * before the first record().
 */
#include "core/network/PulseModel.h"

#include "core/network/SSH.h"
#include "core/widgetkit/WidgetConfig.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Halves away from zero, as the loss and silence figures are shown.
int roundHalfAway(double x)
{
    return int(std::round(x));
}

} // namespace

std::optional<double> PulseModel::Track::now() const
{
    // A missed latest ping gives none as well, so none does not mean that the track is empty.
    return samples.isEmpty() ? std::nullopt : samples.last();
}

std::optional<double> PulseModel::Track::average() const
{
    double sum = 0;
    int replies = 0;
    for (const auto& s : samples) {
        if (s) {
            sum += *s;
            ++replies;
        }
    }
    // Misses are left out of the divisor: 10, none, 20 averages to 15.
    return replies ? std::optional<double>(sum / replies) : std::nullopt;
}

int PulseModel::Track::lossPercent() const
{
    if (samples.isEmpty())
        return 0;
    const auto lost = std::count_if(samples.begin(), samples.end(), [](const auto& s) { return !s; });
    return roundHalfAway(double(lost) * 100.0 / double(samples.size()));
}

int PulseModel::Track::silentSeconds(double interval) const
{
    const double seconds = interval * misses;
    // Converting an infinity or NaN to int is undefined, so such a product counts as 0 seconds.
    return std::isfinite(seconds) ? roundHalfAway(seconds) : 0;
}

int PulseModel::Track::downSeconds(double now, double interval) const
{
    if (!silentSince)
        return silentSeconds(interval);
    const double seconds = now - *silentSince;
    return std::isfinite(seconds) ? roundHalfAway(std::max(seconds, 0.0)) : 0;
}

void PulseModel::setHosts(const QStringList& hosts)
{
    m_hosts = hosts;
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        if (hosts.contains(it.key()))
            ++it;
        else
            it = m_tracks.erase(it);
    }
}

QList<PulseModel::Transition> PulseModel::record(const Results& results, double interval, std::optional<double> sentAt)
{
    // At the default 2 s interval a host must miss twice in a row to count as down, so one lost
    // packet raises no transition; at 5 s or more a single miss is enough.
    const int threshold = interval >= 5 ? 1 : 2;
    QList<Transition> transitions;
    if (results.isEmpty())
        return transitions;
    for (const QString& host : m_hosts) {
        const auto result = results.constFind(host);
        if (result == results.constEnd())
            continue;
        // This is a copy, or an empty track for a host met for the first time. Changes reach the
        // model only through the insert() at the end of the loop body.
        Track track = m_tracks.value(host);
        track.samples.append(*result);
        while (track.samples.size() > window)
            track.samples.removeFirst();
        if (!*result) {
            // Later misses of the run leave the start alone. If `sentAt` is none, downSeconds()
            // falls back to misses times interval.
            if (track.misses == 0)
                track.silentSince = sentAt;
            ++track.misses;
            if (!track.down && track.misses >= threshold) {
                track.down = true;
                transitions.append(Transition::wentDown(host));
            }
        } else {
            track.misses = 0;
            track.silentSince.reset();
            if (track.down) {
                track.down = false;
                transitions.append(Transition::cameBack(host));
            }
        }
        m_tracks.insert(host, track);
    }
    return transitions;
}

int PulseModel::upCount() const
{
    int n = 0;
    for (const QString& host : m_hosts) {
        const auto t = m_tracks.constFind(host);
        n += t != m_tracks.constEnd() && t->known() && !t->down;
    }
    return n;
}

int PulseModel::downCount() const
{
    int n = 0;
    for (const QString& host : m_hosts) {
        const auto t = m_tracks.constFind(host);
        n += t != m_tracks.constEnd() && t->down;
    }
    return n;
}

std::optional<int> PulseModel::bars() const
{
    QList<Track> known;
    for (const QString& host : m_hosts) {
        const auto t = m_tracks.constFind(host);
        if (t != m_tracks.constEnd() && t->known())
            known.append(*t);
    }
    if (known.isEmpty())
        return std::nullopt;
    const auto k = known.size();
    const auto d = std::count_if(known.begin(), known.end(), [](const Track& t) { return t.down; });
    if (d == k)
        return 0;
    // Some hosts are down but not all: 2 of 3 gives 1 bar, while exactly half, 1 of 2, gives 2.
    if (d > 0)
        return 2 * d > k ? 1 : 2;

    std::optional<double> worst;
    for (const Track& t : known)
        if (const auto now = t.now())
            worst = std::max(worst.value_or(*now), *now);
    // No known host answered its latest ping, yet none counts as down, so the averages of earlier
    // replies stand in.
    if (!worst)
        for (const Track& t : known)
            if (const auto avg = t.average())
                worst = std::max(worst.value_or(*avg), *avg);
    // A lone host whose very first ping is missed at a 2 s interval has no time at all: it starts
    // at 4 here, and its 100 % loss brings it to 3.
    int value = 4;
    if (worst)
        value = *worst < 20 ? 4 : *worst < 80 ? 3 : *worst < 200 ? 2 : 1;
    // The percentage is already rounded: of 60 samples, 2 misses (3 %) cost nothing and 3 (5 %)
    // cost a bar. The floor of 1 keeps 0 for all hosts down.
    if (std::any_of(known.begin(), known.end(), [](const Track& t) { return t.lossPercent() > 4; }))
        value = std::max(1, value - 1);
    return value;
}

QStringList PulseModel::parseHosts(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[, \\n]"));
    QStringList hosts;
    QSet<QString> seen;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        const QString host = trimmedBlanks(piece);
        if (host.isEmpty() || (host != gatewayWord && !isSafeHost(host)))
            continue;
        const QString folded = host.toLower();
        // The first spelling wins, and record() later looks results up by exactly that spelling.
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        hosts.append(host);
        // Counted after rejects and duplicates are dropped, so those use up none of the eight
        // places.
        if (hosts.size() == maxHosts)
            break;
    }
    return hosts;
}

QString PulseModel::toastText(const Transition& transition)
{
    return QStringLiteral("● PULSE: ") + transition.host +
           (transition.kind == Transition::Kind::wentDown ? QStringLiteral(" went DOWN — no reply")
                                                          : QStringLiteral(" is back UP"));
}

double PulseModel::toastSeconds(const Transition& transition)
{
    return transition.kind == Transition::Kind::wentDown ? 5.0 : 4.0;
}
