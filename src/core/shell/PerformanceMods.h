#pragma once
// The performance modes the settings form offers as switches. Today there is one, Idle-Zero.
#include <QList>
#include <QString>

class Defaults;

namespace PerformanceMods {

struct Mod {
    QString key;  // settings key of the switch
    QString code; // short code shown beside the title
    QString title;
    QString detail; // one sentence on what the mode does
    bool defaultOn = false;

    bool operator==(const Mod&) const = default;
};

const Mod& idleZero();

// In display order.
const QList<Mod>& all();

// The stored switch when it holds a truth value; the mode's default when the key is absent or holds
// anything else (a text "yes" included).
bool isOn(const Mod& mod, const Defaults& defaults);

} // namespace PerformanceMods
