#pragma once
// The jack-in intro: about three seconds of coloured lines typed into the first shell's terminal, a
// connection routed through four hops to a node, ending with "ACCESS GRANTED" and a welcome by name.
// The rules and the script are plain values; JackInController plays them in a terminal view.
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace JackInIntro {

inline const QString enabledKey = QStringLiteral("jackInIntro"); // bool
inline const QString handleKey = QStringLiteral("jackInHandle"); // the name to greet
inline constexpr bool defaultEnabled = false;
inline constexpr qsizetype maxHandleLength = 24; // characters
inline const QString fallbackName = QStringLiteral("operator");
inline const QString nodeLabel = QStringLiteral("QUOR-CORE");
inline constexpr double maxHoldSeconds = 6.0;
inline constexpr int barSegments = 16;
inline constexpr qsizetype hopHostWidth = 15; // hosts are padded to this many characters

struct Hop {
    QString host;
    QString ip;
    int ms = 0;
    bool operator==(const Hop&) const = default;
};

// Decorative only: the addresses are from the documentation ranges, the names invented.
const std::array<Hop, 4>& hops();

struct Step {
    double delay = 0; // seconds to wait before the text is shown
    QString text;
    bool operator==(const Step&) const = default;
};

// The name the user asked to be greeted by, made safe to print: characters of more than 8 scalars
// and invisible or unassigned ones dropped, white-space runs made one space, no space at either end,
// at most 24 characters. None when nothing is left.
std::optional<QString> sanitizeHandle(const std::optional<QString>& handle);
// The sanitised handle, else the sanitised login name, else "operator".
QString displayName(const std::optional<QString>& handle, const std::optional<QString>& loginName);

QString headerLine(const QString& name);
QString accessGrantedLine(const QString& name);
// The 29 steps of the intro.
QList<Step> script(const QString& name);
double totalDuration(const QList<Step>& steps);

// Whether a key pressed during the intro must be kept from the shell: every key without the command
// chord (Ctrl+Shift here), and the paste chord; other command chords (a new tab) go through.
bool swallowsKey(bool hasCommandModifier, const std::optional<QString>& charactersIgnoringModifiers);

} // namespace JackInIntro
