#pragma once
// Host-name patterns that switch the prompt into its hazard style on production machines. The settings
// form edits them as free text; what reaches the "prompt-hazard" state file, which zsh reads, is only
// the cleaned list.
#include <QString>
#include <QStringList>

class Defaults;

namespace HazardPolicy {

inline const QString autoKey = QStringLiteral("hazardAuto");             // bool, off when absent
inline const QString patternsKey = QStringLiteral("hazardHostPatterns"); // text, `defaultPatterns` when absent
inline const QString stateFileName = QStringLiteral("prompt-hazard");
inline const QString defaultPatterns = QStringLiteral("*prod*,*prd*,*live*");
inline const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_*?");
inline constexpr qsizetype maxPatternLength = 64;
inline constexpr qsizetype maxPatterns = 16;

// Splits at commas, spaces and line feeds; keeps only allowed characters, at most 64 per pattern; drops
// empty, wildcard-only and repeated patterns; at most 16, in input order.
QStringList sanitize(const QString& list);

// True when the host matches any pattern, ignoring case.
bool matches(const QString& host, const QStringList& patterns);

// Whole-text glob over characters (one string per character): "?" is one character, "*" any run.
bool glob(const QStringList& pattern, const QStringList& text);

// The state file's text: "on" or "off", a line feed, the cleaned patterns joined by ",", a line feed.
QString stateFile(bool enabled, const QString& patterns);
// The typed pattern list in the settings; `defaultPatterns` when unset or not text.
QString storedPatterns(const Defaults& defaults);
// The state file from the settings.
QString stateFile(const Defaults& defaults);

// Writes the state file from the settings into the folder (created on demand), whole and atomically.
// A failure is ignored: the prompt keeps its last state.
void writeStateFile(const QString& folder, const Defaults& defaults);

} // namespace HazardPolicy
