#pragma once
// What a click on a link in terminal output does: open it, show the file in the file manager without
// launching it, or refuse with a reason. Terminal output is untrusted, so only web and mail links open
// directly, and local files that could run something are only revealed. File-system questions come in
// as predicates so the rules can be checked without a disk.
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

namespace LinkPolicy {

struct Decision {
    enum class Kind { open, reveal, blocked };

    Kind kind = Kind::blocked;
    QUrl url;       // open, reveal
    QString reason; // blocked: shown to the user

    static Decision open(const QUrl& url) { return {Kind::open, url, {}}; }
    static Decision reveal(const QUrl& url) { return {Kind::reveal, url, {}}; }
    static Decision blocked(const QString& reason) { return {Kind::blocked, {}, reason}; }

    bool operator==(const Decision& other) const = default;
};

using PathPredicate = std::function<bool(const QString& path)>;

inline constexpr qsizetype maxLength = 4096; // characters, after trimming

const QSet<QString>& openSchemes();
// Lower-case extensions of files that are revealed, never opened: launchers, scripts, installers,
// shortcuts. Any path component counts, so a file inside an application bundle is revealed too.
const QSet<QString>& riskyExtensions();

// Something exists at the path (symbolic links followed).
bool fileExists(const QString& path);
// Something that is not a directory exists at the path and may be executed.
bool isExecutable(const QString& path);

Decision decide(const QString& link, const PathPredicate& exists = fileExists,
                const PathPredicate& executable = isExecutable);

// The toast the terminal shows for a decision; none for `open`, which needs no word.
std::optional<QString> notice(const Decision& decision);

} // namespace LinkPolicy
