#pragma once
// The listening TCP ports of the user's own processes, from lsof or, where lsof is missing, from ss with
// the same rows. A tool that fails is reported as such: "no ports" is only said when the tool answered.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct PortRow {
    QString port; // the whole local address as lsof writes it: *:8080, 127.0.0.1:5432, [::1]:631
    QString proc;
    QString pid;

    bool operator==(const PortRow&) const = default;
};

struct PortList {
    bool available = false;
    QList<PortRow> rows; // de-duplicated and sorted
    QString problem;     // why the list is unavailable

    bool operator==(const PortList&) const = default;
};

namespace PortWatch {

enum class Tool { lsof, ss };

struct Command {
    Tool tool;
    QString path;
    QStringList args;
    double timeout = 6;
};

// What one run of a tool gave: the merged output, the exit status check and whether it ran into its
// time-out (a hung lsof prints nothing, like one that found nothing).
struct Output {
    QString out;
    bool ok = false;
    bool timedOut = false;
};

// lsof from the Debian and BSD places, else ss; none when neither is installed.
std::optional<Command> command();
Command lsofCommand(const QString& path);
Command ssCommand(const QString& path);

// "lsof -nP -iTCP -sTCP:LISTEN": the rows after lsof's header line (warnings before it are not rows);
// no header and no output is lsof's own "nothing found"; anything else is a failure.
PortList fromLsof(const Output& run);
// "ss -Hltnp": every socket that names its process (so, like lsof, only the user's own), addresses
// written as lsof writes them.
PortList fromSs(const Output& run);
PortList parse(Tool tool, const Output& run);

// Drops repeats of address + process (first wins), then sorts by address text, stably.
QList<PortRow> finish(const QList<PortRow>& rows);
// A command name as lsof escapes it ("\xe2\x80", "^[", "\x20", "\\") back to its text, then cleaned as any
// outside text; a character lsof cut in two is dropped, and a name left empty is "?".
QString lsofName(const QString& field);
// The same for a field lsof may have cut short, with `whole` the name the kernel keeps for its process:
// that one when it begins as the field does.
QString lsofName(const QString& field, const QByteArray& whole);
// ss's local address in lsof's form: any-address becomes "*", interface scopes are dropped.
QString lsofAddress(const QString& ssAddress);

// The address cut or padded to 18 UTF-16 units, the process to 16, a blank, the pid.
QString rowText(const PortRow& row);
QString fit(const QString& text, int width);

} // namespace PortWatch
