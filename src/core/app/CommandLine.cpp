/*
 * Turns a start's arguments into a Launch, and carries a Launch to a running copy as one text line
 * and back. parse() cuts the command off first, lets the Qt parser read the options that remain,
 * and then makes the folder and the program absolute. encodeRequest() packs the result;
 * decodeRequest() checks the fields again instead of relying on the sender, and insists on the
 * absolute paths that parse() produces. Failures come back as values: a Parsed with a message, or
 * an empty optional.
 */
#include "core/app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <utility>

namespace CommandLine {

namespace {

const QString workingDirectoryName = QStringLiteral("working-directory");
const QByteArray requestLead = QByteArrayLiteral("open ");

Parsed failure(const QString& message)
{
    Parsed p;
    p.action = Parsed::Action::Error;
    p.message = message;
    return p;
}

bool hasNul(const QString& text)
{
    return text.contains(QChar(u'\0'));
}

// "NAME=value" with a name: what a process environment holds.
bool isEnvironmentEntry(const QString& entry)
{
    // The index must be above 0, so "=x" with its empty name fails just as "x" does without a
    // sign; "A=" passes with an empty value.
    return entry.indexOf(u'=') > 0 && !hasNul(entry);
}

// A program as the caller meant it: a path from the start folder, a bare name from PATH.
std::optional<QString> resolveProgram(const QString& program, const QString& startFolder)
{
    // A slash anywhere makes it a path: from /home/u, "./run.sh" becomes /home/u/run.sh, and an
    // absolute path ignores the folder. A directory or a file that cannot be executed gives none,
    // without a fallback to PATH.
    if (program.contains(u'/')) {
        const QFileInfo file(QDir(startFolder), program);
        if (file.isFile() && file.isExecutable())
            return QDir::cleanPath(file.absoluteFilePath());
        return std::nullopt;
    }
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

// Words as a POSIX shell splits a plain command line: blanks separate, '...' keeps everything, "..." and a
// backslash escape. No expansions. None when a quote is left open.
std::optional<QStringList> shellWords(const QString& line)
{
    QStringList words;
    QString word;
    // Kept apart from the word's text, because a pair of empty quotes is a word without
    // characters: "a '' b" gives three words, the second empty. Pieces that touch are joined, so
    // "x'y z'" is the single word "xy z".
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord)
                words << std::exchange(word, {});
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0)
                return std::nullopt;
            word += line.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'"') {
            // Starts behind the opening quote and stops on the closing one, which the outer loop
            // then steps past. Reaching the end of the line first means the quote was left open.
            for (++i;; ++i) {
                if (i >= line.size())
                    return std::nullopt;
                const QChar d = line.at(i);
                if (d == u'"')
                    break;
                // Inside double quotes a backslash escapes only these four characters. Before any
                // other it stays in the word, so "a\n" keeps both the backslash and the n.
                if (d == u'\\' && i + 1 < line.size() && QStringView(u"\"\\$`").contains(line.at(i + 1)))
                    ++i;
                word += line.at(i);
            }
        } else if (c == u'\\' && i + 1 < line.size()) {
            word += line.at(++i);
        } else {
            word += c;
        }
    }
    if (inWord)
        words << word;
    return words;
}

} // namespace

qsizetype commandStart(const QStringList& arguments)
{
    // An option's separate value is stepped over: "--working-directory -e" names a folder.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("-e") || arg == QLatin1String("--"))
            return i;
        // In "quorterm --working-directory -e -e vim" the -e at index 2 is skipped as a value and
        // 3 is returned. The form "--title=-e" is a single argument and needs no skip. When such
        // an option comes last, the loop simply ends and the size is returned.
        if (arg == QLatin1String("--working-directory") || arg == QLatin1String("-T") ||
            arg == QLatin1String("--title"))
            ++i;
    }
    return arguments.size();
}

// The first failure wins, in a fixed order: options the parser rejects, help, version, stray
// arguments, folder, title, command. So --help beside a missing folder still gives the help, but
// beside an unknown option it is an error.
Parsed parse(const QStringList& arguments, const QString& startFolder)
{
    // The command takes everything after -e or --, so it is cut off before the options are read.
    const qsizetype start = commandStart(arguments);
    const QStringList options = arguments.mid(0, start);
    std::optional<QStringList> command;
    bool afterE = false;
    if (start < arguments.size()) {
        afterE = arguments.at(start) == QLatin1String("-e");
        command = arguments.mid(start + 1);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A terminal with a neon look and a drawer of live widgets."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption folder(workingDirectoryName, QStringLiteral("Start the shell or command in <dir>."),
                                    QStringLiteral("dir"));
    parser.addOption(folder);
    const QCommandLineOption title(QStringList{QStringLiteral("T"), QStringLiteral("title")},
                                   QStringLiteral("Name the window's tab <title>."), QStringLiteral("title"));
    parser.addOption(title);
    const QCommandLineOption hold(QStringLiteral("hold"),
                                  QStringLiteral("Keep the window open when the command ends."));
    parser.addOption(hold);
    // A separate -e never gets as far as the parser, since the command was cut off above. The
    // option is registered for the help text and for the glued form "-evim", which commandStart()
    // does not match.
    const QCommandLineOption execute(
        QStringLiteral("e"), QStringLiteral("Run <command> and the arguments after it instead of the login shell."),
        QStringLiteral("command"));
    parser.addOption(execute);
    parser.addPositionalArgument(QStringLiteral("--"), QStringLiteral("Run what follows as the command."),
                                 QStringLiteral("[-- command [args...]]"));
    // Unlike process(), parse() neither prints nor exits, so the outcome can be returned to the
    // caller. It skips the first entry as the program's name, which is why the options keep it.
    if (!parser.parse(options))
        return failure(parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        Parsed p;
        p.action = Parsed::Action::Help;
        p.message = parser.helpText();
        return p;
    }
    if (parser.isSet(version)) {
        Parsed p;
        p.action = Parsed::Action::Version;
        return p;
    }
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("Unexpected argument '%1' (a command goes after -e or --).")
                           .arg(parser.positionalArguments().constFirst()));

    if (!command && parser.isSet(execute)) { // "-evim": the command glued to its option
        afterE = true;
        command = QStringList{parser.value(execute)};
    }

    Parsed p;
    if (parser.isSet(folder)) {
        const QString dir = parser.value(folder);
        if (dir.isEmpty() || hasNul(dir))
            return failure(QStringLiteral("--working-directory needs a folder."));
        const QFileInfo info(QDir(startFolder), dir);
        if (!info.isDir())
            return failure(QStringLiteral("No such folder: %1").arg(dir));
        p.launch.workingDirectory = QDir::cleanPath(info.absoluteFilePath());
    }
    if (parser.isSet(title)) {
        const QString name = parser.value(title);
        if (hasNul(name))
            return failure(QStringLiteral("A title cannot hold a NUL character."));
        p.launch.title = name;
    }
    p.launch.hold = parser.isSet(hold);
    if (command) {
        QStringList words = *command;
        if (words.isEmpty() || words.constFirst().isEmpty())
            return failure(afterE ? QStringLiteral("-e needs a command.") : QStringLiteral("-- needs a command."));
        // "-e 'vim notes.txt'": one word with blanks that is no file of its own is a command line.
        if (afterE && words.size() == 1 && words.constFirst().contains(u' ') &&
            !QFileInfo(QDir(startFolder), words.constFirst()).exists()) {
            const std::optional<QStringList> split = shellWords(words.constFirst());
            if (!split)
                return failure(QStringLiteral("Unbalanced quotes in the command: %1").arg(words.constFirst()));
            words = *split;
        }
        // Splitting can leave nothing: an argument of blanks alone passes the first emptiness test
        // as one word and yields none here. Taking the first word below needs at least one.
        if (words.isEmpty())
            return failure(QStringLiteral("-e needs a command."));
        for (const QString& word : words)
            if (hasNul(word))
                return failure(QStringLiteral("A command cannot hold a NUL character."));
        const std::optional<QString> program = resolveProgram(words.constFirst(), startFolder);
        if (!program)
            return failure(QStringLiteral("Command not found: %1").arg(words.constFirst()));
        // Absolute from here on, because decodeRequest() refuses a relative program and a running
        // copy may have another folder and PATH.
        words[0] = *program;
        p.launch.command = words;
        // A command runs where it was typed unless a folder was named.
        if (!p.launch.workingDirectory)
            p.launch.workingDirectory = QDir::cleanPath(QDir(startFolder).absolutePath());
    }
    return p;
}

QByteArray encodeRequest(const Launch& launch)
{
    QJsonObject object;
    object.insert(QStringLiteral("command"), QJsonArray::fromStringList(launch.command));
    if (launch.workingDirectory)
        object.insert(QStringLiteral("cwd"), *launch.workingDirectory);
    if (launch.title)
        object.insert(QStringLiteral("title"), *launch.title);
    if (launch.hold)
        object.insert(QStringLiteral("hold"), true);
    // Holds the object by reference, so the second call sees the environment removed. The base64
    // text has no line breaks of its own, so the one added here marks the end of the request.
    const auto encode = [&object] {
        return requestLead + QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64() + '\n';
    };
    if (!launch.environment)
        return encode();
    object.insert(QStringLiteral("env"), QJsonArray::fromStringList(*launch.environment));
    QByteArray line = encode();
    if (line.size() > maxRequestBytes) {
        object.remove(QStringLiteral("env"));
        line = encode();
    }
    return line;
}

std::optional<Launch> decodeRequest(const QByteArray& line)
{
    if (line.size() > maxRequestBytes || !line.startsWith(requestLead) || !line.endsWith('\n'))
        return std::nullopt;
    // Takes off the 5-byte lead and the closing line break: "open e30=\n" has 10 bytes, which
    // leaves the 4 of "e30=", the JSON text "{}". That decodes well and is still refused at the
    // end, as it asks for no window.
    const QByteArray payload = line.mid(requestLead.size(), line.size() - requestLead.size() - 1);
    // Qt's default would skip characters outside the base64 alphabet and so could accept a damaged
    // line.
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();

    Launch launch;
    const QJsonValue command = object.value(QStringLiteral("command"));
    // An absent field keeps its default, while one of the wrong type, null included, rejects the
    // whole request. The fields below follow the same rule.
    if (!command.isUndefined()) {
        if (!command.isArray())
            return std::nullopt;
        for (const auto& word : command.toArray()) {
            if (!word.isString() || hasNul(word.toString()))
                return std::nullopt;
            launch.command << word.toString();
        }
    }
    const QJsonValue cwd = object.value(QStringLiteral("cwd"));
    if (!cwd.isUndefined()) {
        if (!cwd.isString() || hasNul(cwd.toString()))
            return std::nullopt;
        launch.workingDirectory = cwd.toString();
    }
    const QJsonValue title = object.value(QStringLiteral("title"));
    if (!title.isUndefined()) {
        if (!title.isString() || hasNul(title.toString()))
            return std::nullopt;
        launch.title = title.toString();
    }
    const QJsonValue hold = object.value(QStringLiteral("hold"));
    if (!hold.isUndefined()) {
        if (!hold.isBool())
            return std::nullopt;
        launch.hold = hold.toBool();
    }
    const QJsonValue env = object.value(QStringLiteral("env"));
    if (!env.isUndefined()) {
        if (!env.isArray())
            return std::nullopt;
        QStringList entries;
        for (const auto& entry : env.toArray()) {
            if (!entry.isString() || !isEnvironmentEntry(entry.toString()))
                return std::nullopt;
            entries << entry.toString();
        }
        launch.environment = entries;
    }
    if (launch.environment && launch.command.isEmpty())
        return std::nullopt; // an environment is only ever a command's
    if (!launch.command.isEmpty() && !QDir::isAbsolutePath(launch.command.constFirst()))
        return std::nullopt;
    if (launch.workingDirectory && !QDir::isAbsolutePath(*launch.workingDirectory))
        return std::nullopt;
    // A request that holds only "hold" is refused here, as it names no command, folder or title.
    if (!launch.asksForWindow())
        return std::nullopt;
    return launch;
}

} // namespace CommandLine
