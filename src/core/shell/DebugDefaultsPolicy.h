#pragma once
// Which settings may be set from a "key=value" text given from outside the program (a debug switch):
// only a short allow list of rendering switches, and never anything near consent, credentials or
// sharing, even if the allow list grows by mistake.
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

class Defaults;

namespace DebugDefaultsPolicy {

// bool for exactly "true" or "false", text for anything else
using Value = std::variant<bool, QString>;

struct Setting {
    QString key;
    Value value;
    bool operator==(const Setting& other) const = default;
};

const QSet<QString>& allowed();
const QSet<QString>& denied();
const QStringList& deniedFragments(); // matched against the lower-case key

bool isAllowed(const QString& key);

// Splits at the first "="; none without one, with an empty key or a key that is not allowed. No trimming.
std::optional<Setting> parse(const QString& text);

// Stores the parsed value; false, and nothing stored, when the text is refused.
bool apply(const QString& text, Defaults& defaults);

} // namespace DebugDefaultsPolicy
