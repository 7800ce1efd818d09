#include "core/shell/TimelineEpoch.h"

#include <QTimeZone>

const QDateTime& timelineEpoch()
{
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return epoch;
}
