#pragma once
// The glitch face's quips: the built-in pool of 224, the bag that deals them, and the pause between two.
#include "core/ambient/ShuffleBag.h"

#include <QRandomGenerator>
#include <QStringList>

namespace GlitchMessages {

// The pool in its fixed order (resources/ambient/GlitchMessages.txt); row 0 is the bubble's first text.
const QStringList& all();

// A bag over the given quips, or over the built-in pool when there are none.
class Bag : public ShuffleBag {
public:
    explicit Bag(QStringList pool = {}) : ShuffleBag(std::move(pool), all()) {}
};

// Ticks (of 0.12 s) until the next quip: a pause of 2.5 to 7 s shortened by the square root of the
// frequency factor (clamped to 0.4…4.5, NaN counting as 0.4), never under 8 ticks.
int nextGap(double frequency, QRandomGenerator& random);

} // namespace GlitchMessages
