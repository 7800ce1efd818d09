/*
 * Loads the quip pool once and draws the random pause between quips.
 */
#include "core/ambient/GlitchMessages.h"

#include "core/ambient/TextPool.h"

#include <algorithm>
#include <cmath>

namespace GlitchMessages {

const QStringList& all()
{
    static const QStringList pool = TextPool::load(QStringLiteral(":/ambient/GlitchMessages.txt"));
    return pool;
}

int nextGap(double frequency, QRandomGenerator& random)
{
    const double u = 2.5 + 4.5 * random.generateDouble();
    const double f = std::isnan(frequency) ? 0.4 : std::clamp(frequency, 0.4, 4.5);
    // At frequency 1 the gap is 20 to 58 ticks, at 4.5 it is 9 to 27.
    return std::max(8, int(u / std::sqrt(f) / 0.12));
}

} // namespace GlitchMessages
