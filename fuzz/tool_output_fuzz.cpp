// Feeds arbitrary bytes to the readers of what outside programs and peers answer: JSON of the weather,
// place look-up, AI chat and network-map services; the output of ss, lsof, the process sampler, docker,
// git, ping, traceroute and the remote statistics command; ARP tables; a player's MPRIS metadata; a later
// start's single-instance request; an ssh configuration with its includes. The first byte picks the
// reader (a letter, so seed files read as what they hold); the rest is the answer. None may crash or hang,
// and what each keeps stays within its own rules.
#include "FuzzReaders.h"
#include "core/ambient/GlobeTrace.h"
#include "core/app/CommandLine.h"
#include "core/chat/GrokChat.h"
#include "core/drawer/GeoLookup.h"
#include "core/media/NowPlaying.h"
#include "core/network/Ping.h"
#include "core/network/SSHConfig.h"
#include "core/network/SSHStatsModel.h"
#include "core/network/WeatherClient.h"
#include "core/system/DockerList.h"
#include "core/system/GitPulse.h"
#include "core/system/NetworkMap.h"
#include "core/system/PortWatch.h"
#include "core/system/ProcessList.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QVariantMap>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using FuzzReaders::require;
using FuzzReaders::text;

void weather(const QByteArray& body)
{
    (void)WeatherClient::parse(200, body, QLocale::c());
}

void places(const QByteArray& body)
{
    if (const auto place = GeoLookup::parseOpenMeteo(body))
        require(std::isfinite(place->lat) && std::isfinite(place->lon));
    if (const auto place = GeoLookup::parseZippopotam(body))
        require(std::isfinite(place->lat) && std::isfinite(place->lon));
}

void chat(const QByteArray& body)
{
    for (const int status : {200, 401, 503}) {
        const GrokChat::Record line = GrokChat::answer(status, body);
        require(line.role == u"assistant");
        require(!line.error || !line.text.isEmpty());
    }
}

void ports(const QByteArray& bytes, PortWatch::Tool tool)
{
    const PortList list = PortWatch::parse(tool, {text(bytes), true, false});
    require(list.available || !list.problem.isEmpty());
    require(PortWatch::finish(list.rows) == list.rows);
    for (const PortRow& row : list.rows)
        (void)PortWatch::rowText(row);
}

void processes(const QByteArray& bytes)
{
    require(ProcessList::rows(text(bytes)).size() <= ProcessList::maxRows);
    const ProcessList::Outcome failed = ProcessList::read({text(bytes), false});
    require(failed.failure.has_value() && failed.rows.isEmpty());
}

void docker(const QByteArray& bytes)
{
    // A run that answered gives the list, and the no-containers message only when it is empty.
    const DockerList::State state = DockerList::read(QStringLiteral("/usr/bin/docker"), {text(bytes), true});
    require(state.rows.has_value() && state.message.has_value() == state.rows->isEmpty());
    for (const QString& row : *state.rows)
        require(!row.isEmpty() && !row.contains(u'\n') && !row.contains(u'\t'));
    const DockerList::State failed = DockerList::read(QStringLiteral("/usr/bin/docker"), {text(bytes), false});
    require(failed.message.has_value() && !failed.rows.has_value());
}

void git(const QByteArray& bytes)
{
    for (const QString& line : GitPulse::lines(text(bytes)))
        require(!line.isEmpty() && !line.contains(u'\n'));
}

void ping(const QByteArray& bytes)
{
    if (const auto ms = Ping::replyTime(text(bytes)))
        require(std::isfinite(*ms) && *ms >= 0);
    if (const auto gateway = Ping::gatewayFrom(text(bytes)))
        require(gateway->split(u'.').size() == 4);
}

void traceroute(const QByteArray& bytes)
{
    const QList<TraceHop> hops = GlobeTrace::parseHops(text(bytes));
    for (const TraceHop& hop : hops)
        require(!hop.ip.isEmpty());
    require(GlobeTrace::arcs(hops).size() <= GlobeTrace::maxPoints);
}

void arp(const QByteArray& bytes)
{
    for (const MapRow& row : NetworkMap::parseArp(text(bytes)))
        require(!row.ip.isEmpty());
    for (const MapRow& row : NetworkMap::parseProcArp(text(bytes)))
        require(!row.ip.isEmpty());
}

void networkMap(const QByteArray& bytes)
{
    if (const auto project = NetworkMap::parseProject(bytes, QStringLiteral("lab.topolyx")))
        (void)NetworkMap::projectTitle(*project);
}

void remoteStats(const QByteArray& bytes)
{
    const SSHStatsModel::Result result = SSHStatsModel::parse(text(bytes), true, QStringLiteral("box"));
    if (const auto* sample = std::get_if<SSHStatsModel::Sample>(&result))
        (void)sample;
    (void)SSHStatsModel::parse(text(bytes), false, QStringLiteral("box"));
}

// Metadata as the bus hands it over: each known key with a value of a type the next byte picks.
void mpris(const QByteArray& bytes)
{
    static const char* const keys[] = {"xesam:title",   "xesam:artist", "xesam:album", "mpris:length",
                                       "mpris:trackid", "mpris:artUrl", "xesam:url"};
    static const char* const states[] = {"Playing", "Paused", "Stopped", "", "playing"};
    PlayerAnswer answer;
    qsizetype at = 0;
    auto next = [&]() -> uchar { return at < bytes.size() ? uchar(bytes[at++]) : 0; };
    answer.status = QString::fromLatin1(states[next() % std::size(states)]);
    answer.positionMicros = qint64(qint8(next())) * 1'000'000'000LL;
    while (at < bytes.size()) {
        const QString key = QString::fromLatin1(keys[next() % std::size(keys)]);
        const uchar kind = next();
        const qsizetype length = qMin<qsizetype>(next() % 64, bytes.size() - at);
        const QByteArray raw = bytes.mid(at, length);
        at += length;
        qint64 number = 0;
        for (const char c : raw.left(8))
            number = (number << 8) | uchar(c);
        switch (kind % 6) {
        case 0:
            answer.metadata[key] = text(raw);
            break;
        case 1:
            answer.metadata[key] = text(raw).split(u',');
            break;
        case 2:
            answer.metadata[key] = number;
            break;
        case 3:
            answer.metadata[key] = double(number) / 7.0;
            break;
        case 4:
            answer.metadata[key] = QVariantList{text(raw), number};
            break;
        default:
            answer.metadata[key] = QVariant();
            break;
        }
    }
    const Track track = NowPlaying::trackFrom(answer);
    require(std::isfinite(track.duration) && std::isfinite(track.position));
}

void request(const QByteArray& bytes)
{
    const auto launch = CommandLine::decodeRequest(bytes);
    if (!launch)
        return;
    require(CommandLine::decodeRequest(CommandLine::encodeRequest(*launch)) == launch);
}

QTemporaryDir& home()
{
    FuzzReaders::application("tool_output_fuzz");
    static QTemporaryDir dir;
    return dir;
}

// The input is the user's ssh configuration; its includes may name it and a second file, "other",
// which holds the same bytes.
void sshConfig(const QByteArray& bytes)
{
    const QString folder = home().path() + QStringLiteral("/.ssh");
    QDir().mkpath(folder);
    for (const char* name : {"config", "other"}) {
        QFile file(folder + u'/' + QLatin1String(name));
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    const QStringList hosts = SSHConfig::hosts(home().path());
    for (const QString& host : hosts)
        require(!host.isEmpty() && !host.contains(u'*') && !host.contains(u'?') && !host.startsWith(u'!'));
    require(QSet<QString>(hosts.begin(), hosts.end()).size() == hosts.size());
}

const FuzzReaders::Reader readers[] = {
    {'w', weather},
    {'p', places},
    {'a', chat},
    {'l', [](const QByteArray& b) { ports(b, PortWatch::Tool::lsof); }},
    {'s', [](const QByteArray& b) { ports(b, PortWatch::Tool::ss); }},
    {'P', processes},
    {'d', docker},
    {'g', git},
    {'i', ping},
    {'t', traceroute},
    {'r', arp},
    {'n', networkMap},
    {'x', remoteStats},
    {'m', mpris},
    {'q', request},
    {'c', sshConfig},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)home();
    FuzzReaders::pick(readers, data, size);
    return 0;
}
