/*
 * Keeps one shared UTC instant, built on first use, and measures signed seconds from it in
 * millisecond steps.
 */
#include "core/base/TimelineEpoch.h"

#include <QTimeZone>

const QDateTime& timelineEpoch()
{
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch;
}

double timelineSeconds(const QDateTime& at)
{
    return double(at.toMSecsSinceEpoch() - timelineEpoch().toMSecsSinceEpoch()) / 1000.0;
}
