/*
 * Formats the clock's text and tells its caller whether a new date changed it. The timer sends a
 * universal date each second; a state formats that date in its own zone and style, then compares
 * the result with the text it holds. Constructing a state formats a first text, so there is
 * something to show before any tick.
 */
#include "core/app/StatusClockText.h"

#include "core/drawer/ClockStyle.h"

#include <QTimer>

QString StatusClockText::text(const QDateTime& date, bool h24, const QTimeZone& zone)
{
    return ClockStyle::string(date, h24, false, zone);
}

StatusClockState::StatusClockState(bool h24, const QDateTime& now, const QTimeZone& zone)
    : m_h24(h24), m_zone(zone), m_text(StatusClockText::text(now, h24, zone))
{
}

bool StatusClockState::tick(const QDateTime& date)
{
    return assign(StatusClockText::text(date, m_h24, m_zone));
}

bool StatusClockState::setH24(bool h24, const QDateTime& now)
{
    // Kept as well as used here, so later ticks stay in the new style.
    m_h24 = h24;
    return assign(StatusClockText::text(now, h24, m_zone));
}

bool StatusClockState::assign(const QString& text)
{
    if (text == m_text)
        return false;
    m_text = text;
    return true;
}

StatusClockTick::StatusClockTick(QObject* parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(1000);
    // Universal time: the clock converts it to its zone, and a local date would look the zone up again.
    connect(m_timer, &QTimer::timeout, this, [this] { emit tick(QDateTime::currentDateTimeUtc()); });
    // The first tick comes one full interval after this, not at once.
    m_timer->start();
}
