#pragma once
// LocationSource over Qt Positioning, GeoClue2 first. Without any positioning plugin every request fails
// with a message saying so.
#include "platform/LocationSource.h"

#include <QGeoPositionInfoSource>

class PositioningLocationSource final : public LocationSource {
    Q_OBJECT
public:
    // How long Qt Positioning may take for one fix.
    static constexpr int fixTimeoutMs = 20000;

    explicit PositioningLocationSource(QObject* parent = nullptr);

    Authorization authorization() const override { return m_denied ? Authorization::denied : Authorization::whenInUse; }
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;

private:
    void onError(QGeoPositionInfoSource::Error error);

    QGeoPositionInfoSource* m_source = nullptr;
    bool m_denied = false;
};
