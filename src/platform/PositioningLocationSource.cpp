/*
 * Gives position fixes through a Qt Positioning source that is made once in the constructor.
 * requestLocation() starts a single request, and its outcome comes back later as a signal:
 * fixesArrived with the coordinates, or whatever onError() makes of the error. Without a source
 * m_source stays null, which requestLocation() checks before each request.
 */
#include "platform/PositioningLocationSource.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QTimer>

std::unique_ptr<LocationSource> LocationSource::platform()
{
    return std::make_unique<PositioningLocationSource>();
}

PositioningLocationSource::PositioningLocationSource(QObject* parent) : LocationSource(parent)
{
    m_source = QGeoPositionInfoSource::createSource(QStringLiteral("geoclue2"), this);
    // createSource() returns null when the named plugin is absent, so the system's default source
    // is tried next.
    if (!m_source)
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
    if (!m_source)
        return;
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
        const QGeoCoordinate at = info.coordinate();
        if (at.isValid())
            emit fixesArrived({Fix{at.latitude(), at.longitude()}});
    });
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &PositioningLocationSource::onError);
}

void PositioningLocationSource::requestWhenInUseAuthorization()
{
    // Nothing to ask beforehand; report the status the source has.
    QTimer::singleShot(0, this, [this] { emit authorizationChanged(authorization()); });
}

void PositioningLocationSource::requestLocation()
{
    if (!m_source) {
        // Emitted from the event loop, so the caller gets the signal only after this function has
        // returned, as it would with a slow source.
        QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("no location service is available")); });
        return;
    }
    m_source->requestUpdate(fixTimeoutMs);
}

void PositioningLocationSource::onError(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        // The flag is never cleared, so authorization() reports denied for the rest of this
        // object's life. A refusal is told through authorizationChanged and not through failed.
        m_denied = true;
        emit authorizationChanged(Authorization::denied);
        return;
    case QGeoPositionInfoSource::ClosedError:
        emit failed(QStringLiteral("the location service closed the connection"));
        return;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        emit failed(QStringLiteral("the location service gave no position in time"));
        return;
    case QGeoPositionInfoSource::NoError:
        return;
    case QGeoPositionInfoSource::UnknownSourceError:
        break;
    }
    emit failed(QStringLiteral("the location service failed"));
}
