/*
 * Picks the host to ask, reads the output of the stats command and words the errors for the user.
 * parse() looks for the marker line: text after it becomes a Sample or a complaint about the data,
 * and output without it goes to classify() as an ssh failure. message() turns the resulting error
 * into a sentence. cpuFraction() needs the counters of two samples, so the caller has to keep the
 * previous ones.
 */
#include "core/network/SSHStatsModel.h"

#include "core/base/Graphemes.h"
#include "core/network/SafeHost.h"
#include "core/widgetkit/WidgetConfig.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace SSHStatsModel {

namespace {

const QString dash = QStringLiteral("–");

QStringList words(const QString& line)
{
    return line.split(u' ', Qt::SkipEmptyParts);
}

std::optional<double> number(const QString& word)
{
    bool ok = false;
    const double value = word.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

Host host(const std::optional<QString>& session, const QString& pinned)
{
    // An unsafe session host does not end the search; the pinned one is tried next.
    if (session) {
        const QString trimmed = trimmedBlanks(*session);
        if (isSafeHost(trimmed))
            return {trimmed, Source::session};
    }
    const QString trimmed = trimmedBlanks(pinned);
    if (isSafeHost(trimmed))
        return {trimmed, Source::pinned};
    return {QString(), Source::none};
}

Result parse(const QString& output, bool, const QString& host)
{
    QStringList lines;
    for (const QString& line : output.split(u'\n'))
        lines << line.trimmed();
    // The marker must fill a whole line, blanks at its ends aside. Whatever was printed before it,
    // such as a login greeting, is ignored.
    const qsizetype at = lines.indexOf(marker);
    if (at < 0)
        return classify(output, host);
    QStringList body;
    for (qsizetype i = at + 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            body << lines[i];
    if (body.isEmpty())
        return StatsError::noData();
    if (body.first() == u"nostat")
        return StatsError::notLinux();
    if (!body.first().startsWith(u"cpu"))
        return StatsError::noData();

    QList<double> counters;
    for (const QString& word : words(body.first()).mid(1))
        if (const auto value = number(word))
            counters << *value;
    // The fifth counter is read below, so a shorter line cannot be used.
    if (counters.size() < 5)
        return StatsError::noData();
    Sample sample;
    for (double value : counters)
        sample.cpu.total += value;
    // In Linux's /proc/stat the fourth and fifth counters are idle and iowait. "cpu 10 0 20 60 10"
    // gives a total of 100 and 30 busy.
    sample.cpu.busy = sample.cpu.total - counters[3] - counters[4];

    QStringList rest = body.mid(1);
    if (!rest.isEmpty()) {
        const QStringList pair = words(rest.first());
        // The memory line may be absent. It is known by its two numbers, total first; a line that
        // fails the test stays in `rest` for the load and disk searches.
        if (pair.size() == 2) {
            const auto total = number(pair[0]);
            const auto used = number(pair[1]);
            if (total && used && *total > 0) {
                sample.mem = Mem{*total, *used};
                rest.removeFirst();
            }
        }
    }
    sample.load = dash;
    // The first line of three words is the load. The test for "%" keeps a three-word disk line
    // from being taken for it.
    for (const QString& line : rest)
        if (words(line).size() == 3 && !line.endsWith(u'%')) {
            sample.load = line;
            break;
        }
    sample.disk = dash;
    // Searched from the end, so the last line ending in "%" wins.
    for (auto it = rest.crbegin(); it != rest.crend(); ++it)
        if (it->endsWith(u'%')) {
            sample.disk = *it;
            break;
        }
    return sample;
}

StatsError classify(const QString& output, const QString&)
{
    const QString lower = output.toLower();
    const auto has = [&lower](const char* phrase) { return lower.contains(QLatin1String(phrase)); };
    // The order of the tests decides when several phrases occur: "permission denied" followed by
    // "connection closed" is reported as a login problem, not as an unreachable host.
    if (has("permission denied") || has("too many authentication failures") || has("keyboard-interactive"))
        return StatsError::needsPassword();
    if (has("host key verification failed") || has("remote host identification has changed"))
        return StatsError::hostKey();
    for (const char* phrase : {"timed out", "no route to host", "connection refused", "could not resolve",
                               "network is unreachable", "connection closed"})
        if (has(phrase))
            return StatsError::unreachable(QLatin1String(phrase));
    // With no known phrase, the last line that isn't blank serves as the reason.
    QString last;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            last = line;
    if (last.isEmpty())
        last = QStringLiteral("ssh failed");
    return StatsError::other(Graphemes::prefix(last, 100));
}

QString message(const StatsError& error, const QString& host, bool shareLogin)
{
    using K = StatsError::Kind;
    switch (error.kind) {
    case K::unreachable:
        return QStringLiteral("Can't reach ") + host + QStringLiteral(" over SSH (") + error.text +
               QStringLiteral(").");
    case K::other:
        return QStringLiteral("ssh ") + host + QStringLiteral(": ") + error.text;
    case K::needsPassword:
        return shareLogin ? host + QStringLiteral(" wants a password. Shared login only works for ssh sessions "
                                                  "started after turning it on — reconnect in the main pane.")
                          : host + QStringLiteral(" wants a password; widgets can't type one. Turn on Settings ▸ "
                                                  "Shell ▸ Share my SSH login with widgets, or use an SSH key.");
    case K::hostKey:
        return host + QStringLiteral("'s host key isn't trusted yet — ssh to it once in the main pane to accept it.");
    case K::notLinux:
        return QStringLiteral("Connected to ") + host +
               QStringLiteral(", but it has no /proc (not Linux) — stats need a Linux host.");
    case K::noData:
        return QStringLiteral("Connected to ") + host +
               QStringLiteral(", but the stats command returned nothing usable.");
    }
    return {};
}

double interval(int failures)
{
    if (failures <= 0)
        return 3;
    // The wait doubles with each failure: 6 s after one, 12 after two, 48 after four, and 60 from
    // the fifth on, where doubling would give 96.
    return std::min(3.0 * std::pow(2.0, std::min(failures, 6)), 60.0);
}

std::optional<double> cpuFraction(const std::optional<Cpu>& prev, const Cpu& now)
{
    // The counters are running totals, so only a difference says anything: total 100 to 150 with
    // busy 30 to 45 gives 0.3. A first sample has nothing to compare with, and a total that stood
    // still or fell, as after a reboot, would mean dividing by zero or a negative number.
    if (!prev || !(now.total > prev->total))
        return std::nullopt;
    return std::clamp((now.busy - prev->busy) / (now.total - prev->total), 0.0, 1.0);
}

} // namespace SSHStatsModel
