/*
 * Builds the rows of a device map from either of two sources, a JSON project file or the text of
 * an ARP table. loadProject chains the first: findProject picks a path, readProject fetches the
 * bytes within a size limit and parseProject turns them into rows; the first step that fails ends
 * the chain with none. parseArp and parseProcArp take text the caller already holds and give the
 * same row type, but with `up` set, which project rows leave open. Nothing is kept between calls.
 */
#include "core/system/NetworkMap.h"

#include "core/base/OutsideText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NetworkMap {

QStringList projectFolders()
{
    QStringList folders;
    for (const auto location :
         {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DesktopLocation})
        folders << QStandardPaths::writableLocation(location);
    return folders;
}

std::optional<QString> findProject(const QString& setting, const QStringList& folders, const QString& home)
{
    if (!setting.isEmpty()) {
        if (setting.compare(QStringLiteral("arp"), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        // "~" alone gives the home folder and "~/maps/a.topolyx" gives home + "/maps/a.topolyx",
        // since mid(1) keeps the slash. "~name/x" is not expanded.
        if (setting == u"~" || setting.startsWith(QStringLiteral("~/")))
            return home + setting.mid(1);
        // The path is not tested here; one that does not exist becomes none in readProject.
        return setting;
    }
    std::optional<QString> best;
    QDateTime bestDate;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : names) {
            if (!name.endsWith(QStringLiteral(".topolyx")))
                continue;
            const QString path = folder + u'/' + name;
            QDateTime date = QFileInfo(path).lastModified();
            // An entry without a date, such as a dangling link, gets one far in the past: it loses
            // to dated entries but is still found when it is the sole candidate.
            if (!date.isValid())
                date = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2);
            // Strictly newer, so of two entries with equal dates the one met first stays.
            if (!best || date > bestDate) {
                best = path;
                bestDate = date;
            }
        }
    }
    return best;
}

std::optional<QString> findProject(const QString& setting)
{
    return findProject(setting, projectFolders(), QDir::homePath());
}

std::optional<QByteArray> readProject(const QString& path, qint64 limit)
{
    // Non-blocking open: a FIFO without a writer must not stop us before fstat can refuse it.
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st {};
    // The check is made on the open descriptor, not on the path, so the file tested is the file
    // read even if the path is replaced in between.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        QByteArray bytes;
        // One byte more than the reported size lets the end be seen without growing the buffer:
        // for 100 bytes it holds 101, the first read gives 100 and the next, asking for 1, gives
        // 0.
        bytes.resize(qsizetype(std::min<qint64>(st.st_size, limit)) + 1);
        qsizetype have = 0;
        bool failed = false;
        for (;;) {
            if (have == bytes.size()) {
                if (have > limit)
                    break; // grew past the limit while we read
                // Doubling is capped at limit + 1. Filling that one extra byte is what shows that
                // the file exceeds the limit.
                bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(limit) + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
            // A signal that interrupts the read is no failure; the same read is tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            have += n;
        }
        // A read error and a file that outgrew the limit both leave the result at none, so a
        // partial file is never handed on.
        if (!failed && have <= limit) {
            bytes.truncate(have);
            result = bytes;
        }
    }
    ::close(fd);
    return result;
}

std::optional<MapProject> parseProject(const QByteArray& json, const QString& fileName)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject top = doc.object();
    // A value that is missing is not an object either, so this one test covers both cases.
    const QJsonValue scan = top.value(QStringLiteral("scan"));
    if (!scan.isObject())
        return std::nullopt;
    const QJsonValue devices = scan.toObject().value(QStringLiteral("devices"));
    if (!devices.isArray())
        return std::nullopt;
    MapProject project;
    const QJsonValue name = top.value(QStringLiteral("name"));
    // Names, addresses and details are the project author's words: cleaned as any outside text.
    project.name = OutsideText::clean(name.isString() ? name.toString() : fileName);
    // One element that is not an object rejects the whole project, while a device that merely
    // lacks fields is kept with defaults.
    for (const auto& element : devices.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject device = element.toObject();
        // Gives none for a missing or non-string value, so a device with a model but no vendor
        // gets a detail without a stray blank.
        auto text = [&device](const char* key) -> std::optional<QString> {
            const QJsonValue v = device.value(QLatin1String(key));
            return v.isString() ? std::optional<QString>(OutsideText::clean(v.toString())) : std::nullopt;
        };
        QStringList detail;
        if (const auto vendor = text("vendor"))
            detail << *vendor;
        if (const auto model = text("model"))
            detail << *model;
        // The last field stays unset because a project file says nothing about whether the device
        // answers.
        project.rows << MapRow{text("hostname").value_or(QStringLiteral("?")),
                               text("managementAddress").value_or(QString()), detail.join(u' '), std::nullopt};
    }
    return project;
}

std::optional<MapProject> loadProject(const QString& setting)
{
    const auto path = findProject(setting);
    if (!path)
        return std::nullopt;
    const auto bytes = readProject(*path);
    if (!bytes)
        return std::nullopt;
    return parseProject(*bytes, QFileInfo(*path).fileName());
}

QString projectTitle(const MapProject& project)
{
    return QStringLiteral("TOPOLYX · ") + project.name + QStringLiteral(" · ") + QString::number(project.rows.size()) +
           QStringLiteral(" devices");
}

namespace {

// Multicast, link-local and broadcast entries are no devices; anything that is no address at all (a
// warning line of arp's, a header) is no row either.
bool skippedAddress(const QString& ip)
{
    // Also accepts IPv6 addresses; the tests below then look at the text of the address.
    if (QHostAddress address; !address.setAddress(ip))
        return true;
    return ip.startsWith(QStringLiteral("224.")) || ip.startsWith(QStringLiteral("169.254")) ||
           ip.endsWith(QStringLiteral(".255"));
}

QStringList blankFields(const QString& line)
{
    return line.split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts);
}

} // namespace

QList<MapRow> parseArp(const QString& text)
{
    QList<MapRow> rows;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.contains(QStringLiteral("incomplete")))
            continue;
        // The fields are the host name or "?", the address in parentheses, the word "at" and the
        // hardware address, hence at least four.
        const QStringList f = blankFields(line);
        if (f.size() < 4)
            continue;
        QString ip = f[1];
        while (ip.startsWith(u'(') || ip.startsWith(u')'))
            ip.remove(0, 1);
        while (ip.endsWith(u'(') || ip.endsWith(u')'))
            ip.chop(1);
        if (skippedAddress(ip))
            continue;
        rows << MapRow{f[0] == u"?" ? QStringLiteral("device") : OutsideText::clean(f[0]), ip, OutsideText::clean(f[3]),
                       true};
    }
    return rows;
}

QList<MapRow> parseProcArp(const QString& text)
{
    QList<MapRow> rows;
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // Starts at 1 because the first line of /proc/net/arp holds the column titles.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Here the order is address, hardware type, flags, hardware address.
        const QStringList f = blankFields(lines[i]);
        if (f.size() < 4)
            continue;
        const QString& ip = f[0];
        bool ok = false;
        // Base 16 accepts the "0x" prefix. "0x2" and "0x6" both have the bit tested below and
        // pass, while "0x0" is dropped.
        const uint flags = f[2].toUInt(&ok, 16);
        // Flag 0x2 is a complete entry; without it the hardware address is not known yet.
        if (!ok || !(flags & 0x2) || f[3] == u"00:00:00:00:00:00" || skippedAddress(ip))
            continue;
        rows << MapRow{QStringLiteral("device"), ip, f[3], true};
    }
    return rows;
}

QString arpTitle(qsizetype rows)
{
    return QStringLiteral("LOCAL ARP NEIGHBORS · ") + QString::number(rows) +
           QStringLiteral(" (open a .topolyx project in ⚙ for the full map)");
}

} // namespace NetworkMap
