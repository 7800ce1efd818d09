#pragma once
// The command line a terminal is expected to take:
//
//   quorterm [--working-directory DIR] [-T TITLE] [--hold] [-e COMMAND [ARGS...] | -- COMMAND [ARGS...]]
//   quorterm --help | --version
//
// Everything after -e (or after --) is the command, options included, as x-terminal-emulator callers
// expect. A lone argument after -e that holds blanks and names no file is split like a shell would
// ("-e 'vim notes.txt'"). The command runs in place of the login shell; a relative folder or program is
// taken from the folder the program was started in, and a bare name is looked up on PATH, so a copy that
// is already running receives what the caller meant. The command runs with the caller's environment, and
// its window closes when it ends unless --hold is given.
//
// A start that names a command, a folder or a title is a request for a window; a running copy opens a new tab
// window for it. The request travels to the running copy as one line: "open " and the base64 of a small
// JSON object.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace CommandLine {

struct Launch {
    QStringList command = {};                     // empty: the login shell; else an absolute program and its arguments
    std::optional<QString> workingDirectory = {}; // absolute; none: where the window would start anyway
    std::optional<QString> title = {};            // the tab's name (-T, as x-terminal-emulator callers pass it)
    // The caller's environment ("NAME=value") for the command; none: the one every shell gets.
    std::optional<QStringList> environment = {};
    bool hold = false; // --hold: the window stays when the command ends
    bool operator==(const Launch&) const = default;

    // A command, a folder or a title was asked for.
    bool asksForWindow() const { return !command.isEmpty() || workingDirectory.has_value() || title.has_value(); }
};

struct Parsed {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    Launch launch;
    QString message; // the help text for Help, what went wrong for Error
};

// Where the command begins: the index of the first -e or -- that is not an option's value; the size of
// `arguments` when there is none. The toolkit must only see what comes before, or it would take options
// such as -display or -style out of the command.
qsizetype commandStart(const QStringList& arguments);

// `arguments` as the program received them (its name first, Qt's own options already taken out);
// relative names are resolved against `startFolder`. Needs a QCoreApplication for the help text.
Parsed parse(const QStringList& arguments, const QString& startFolder);

// The longest request line a running copy reads; anything longer is dropped. Room for a command and
// the environment of any ordinary session.
inline constexpr qsizetype maxRequestBytes = 1024 * 1024;

// "open <base64 JSON>\n". A request that would pass maxRequestBytes goes without the environment: the
// command then runs with the one every shell gets rather than not at all.
QByteArray encodeRequest(const Launch& launch);
// None for anything but a well-formed request line of at most maxRequestBytes (relative paths and
// empty commands included: a request must say exactly what to run).
std::optional<Launch> decodeRequest(const QByteArray& line);

} // namespace CommandLine
