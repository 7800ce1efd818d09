/*
 * Turns a record's two timestamps into seconds: 1500 ms gives 1.5.
 */
#include "core/shell/CommandRecord.h"

std::optional<double> CommandRecord::duration() const
{
    if (!started || !ended)
        return std::nullopt;
    return double(started->msecsTo(*ended)) / 1000.0;
}
