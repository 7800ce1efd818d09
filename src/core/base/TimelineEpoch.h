#pragma once
// The fixed origin of the once-a-second timelines (the status bar's running-command line ticks from it),
// so every view that counts seconds from it ticks on the same second boundaries.
#include <QDateTime>

// 2001-01-01 00:00:00 UTC
const QDateTime& timelineEpoch();

// Seconds from that origin to `at` (now when not given): the time base of the animated waves.
double timelineSeconds(const QDateTime& at = QDateTime::currentDateTimeUtc());
