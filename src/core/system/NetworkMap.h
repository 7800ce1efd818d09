#pragma once
// The devices of the local network: from a project file of the Topolyx network mapper (".topolyx", JSON,
// read only) or, without one, from the machine's ARP table. Project files are read only when they are
// regular files of reasonable size, so a FIFO or a device named in the settings cannot stall the program.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct MapRow {
    QString name;
    QString ip;
    QString detail;
    std::optional<bool> up; // answered a ping; none: not tested

    bool operator==(const MapRow&) const = default;
};

struct MapProject {
    QString name;
    QList<MapRow> rows;
};

namespace NetworkMap {

inline constexpr qint64 maxProjectBytes = 16 * 1024 * 1024;
inline const QString settingKey = QStringLiteral("project");

// Downloads, Documents and Desktop of the user.
QStringList projectFolders();

// The project the setting names: none for "arp" (any case); the setting with "~" expanded; blank: the
// newest "*.topolyx" entry of `folders` (ties to the earlier folder, then the earlier entry).
std::optional<QString> findProject(const QString& setting, const QStringList& folders, const QString& home);
std::optional<QString> findProject(const QString& setting);

// The file's bytes when it is a regular file of at most `limit` bytes; none otherwise (missing, a folder,
// a FIFO, a device, too big, unreadable). Never waits for a writer.
std::optional<QByteArray> readProject(const QString& path, qint64 limit = maxProjectBytes);

// The project's name (the file name when the document has none) and one row per device; none when the
// document is not JSON or lacks an object "scan" with an array "devices" of objects.
std::optional<MapProject> parseProject(const QByteArray& json, const QString& fileName);
// findProject, readProject and parseProject in one: for a worker thread.
std::optional<MapProject> loadProject(const QString& setting);

QString projectTitle(const MapProject& project);

// "arp -an" output: complete entries, no multicast, link-local or broadcast addresses; all up.
QList<MapRow> parseArp(const QString& text);
// /proc/net/arp, where arp is not installed: the same rows.
QList<MapRow> parseProcArp(const QString& text);
QString arpTitle(qsizetype rows);

} // namespace NetworkMap
