#pragma once
// Reading what an IRC server sends: the byte stream cut into lines, and one line split into prefix, command
// and parameters. Pure rules, no sockets; a line that does not parse gives nothing and is shown raw.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct IrcLine {
    std::optional<QString> prefix; // present (maybe empty) exactly when the line began with ":"
    QString command;               // upper-cased; numerics keep their digits
    QStringList params;            // a trailing " :" parameter is the last one and may be empty

    bool operator==(const IrcLine&) const = default;

    // The last parameter, however it was written.
    std::optional<QString> trailing() const;
    // The prefix up to "!" (no cut at "@"): a server name gives itself.
    std::optional<QString> nick() const;
};

// One connection's unfinished input. `skippingToLineEnd` is set when a runaway line was given cut: the rest
// of that line must not turn up later as a line of its own.
struct IrcReadBuffer {
    QByteArray bytes;
    bool skippingToLineEnd = false;
};

namespace IrcParser {

// One line without its LF (one trailing CR is tolerated) → its parts, or nothing.
std::optional<IrcLine> parse(const QString& line);

// Takes the complete lines out of the buffer (CR stripped, invalid UTF-8 repaired) and leaves the unfinished
// tail. A line over the inbound limit comes cut, ending in "…"; an unfinished one that grows past the read
// limit comes cut at once, and the rest of it, when it ends, is no line.
QStringList drainLines(IrcReadBuffer& buffer);

// The same framing for text already decoded: split at LF, one CR stripped, empty lines kept, no limits.
QStringList drainLines(QString& buffer);

} // namespace IrcParser
