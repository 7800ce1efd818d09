/*
 * Turns one request into one queued completion. m_done holds the completion and also marks the
 * request as pending. The source's signals and the timer all lead to finish, and the first queued
 * result to run empties m_done, so later ones do nothing. Permission, when still undecided, is
 * asked for first, and the fix is requested once it is granted.
 */
#include "core/drawer/OneShotLocator.h"

namespace {

bool refused(LocationSource::Authorization status)
{
    return status == LocationSource::Authorization::restricted || status == LocationSource::Authorization::denied;
}

bool granted(LocationSource::Authorization status)
{
    return status == LocationSource::Authorization::always || status == LocationSource::Authorization::whenInUse;
}

} // namespace

QString OneShotLocator::fixFailedMessage(const QString& why)
{
    return QStringLiteral("Couldn't get a location fix (%1).").arg(why);
}

OneShotLocator::OneShotLocator(std::unique_ptr<LocationSource> source, TaskTimer::Factory timers, QObject* parent)
    : QObject(parent), m_source(source ? std::move(source) : LocationSource::platform())
{
    if (!timers)
        timers = TaskTimer::qtFactory();
    m_timer = timers([this] {
        if (m_done)
            finish(Msg{timedOutMessage});
    });
    connect(m_source.get(), &LocationSource::authorizationChanged, this, &OneShotLocator::onAuthorizationChanged);
    connect(m_source.get(), &LocationSource::fixesArrived, this, &OneShotLocator::onFixes);
    connect(m_source.get(), &LocationSource::failed, this, &OneShotLocator::onFailure);
}

OneShotLocator::~OneShotLocator() = default;

void OneShotLocator::request(Completion done)
{
    m_done = std::move(done);
    // The timer starts before the permission question, so the 30 seconds cover the user's answer
    // as well as the fix.
    m_timer->start(timeout, false);
    const LocationSource::Authorization status = m_source->authorization();
    // Access refused beforehand gets its own message; a refusal that arrives while the request is
    // pending gives deniedMessage instead.
    if (refused(status))
        finish(Msg{accessOffMessage});
    else if (status == LocationSource::Authorization::notDetermined)
        m_source->requestWhenInUseAuthorization();
    else
        m_source->requestLocation();
}

void OneShotLocator::onAuthorizationChanged(LocationSource::Authorization status)
{
    // Permission can change while nobody is waiting; that must not start a fix.
    if (!m_done)
        return;
    if (refused(status))
        finish(Msg{deniedMessage});
    // "When in use" is what the request asked for, so it is as good as "always".
    else if (granted(status))
        m_source->requestLocation();
}

void OneShotLocator::onFixes(const QList<LocationSource::Fix>& fixes)
{
    // An empty batch is no answer: the request stays pending until a fix, a failure or the
    // time-out.
    if (fixes.isEmpty())
        return;
    // Of several fixes in one batch the last is used.
    finish(Coordinate{fixes.last().latitude, fixes.last().longitude});
}

void OneShotLocator::onFailure(const QString& description)
{
    finish(Msg{fixFailedMessage(description)});
}

void OneShotLocator::finish(const Result& result)
{
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            if (!m_done)
                return;
            m_timer->stop();
            // The completion is moved out before the call, so it may start a new request without
            // that one being wiped. A moved-from std::function has no specified content, hence the
            // explicit reset.
            const Completion done = std::move(m_done);
            m_done = nullptr;
            done(result);
        },
        Qt::QueuedConnection);
}
