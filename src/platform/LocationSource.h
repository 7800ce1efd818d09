#pragma once
// A source of one-off position fixes, with the permission gate some platforms put in front of it. On
// Linux the desktop's location service (GeoClue2) decides about access when a fix is asked for, so there
// is no prompt beforehand: a source starts "authorised when in use" and turns "denied" when the service
// refuses.
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class LocationSource : public QObject {
    Q_OBJECT
public:
    // The platform's values.
    enum class Authorization { notDetermined = 0, restricted = 1, denied = 2, always = 3, whenInUse = 4 };

    struct Fix {
        double latitude = 0;
        double longitude = 0;
        bool operator==(const Fix&) const = default;
    };

    using QObject::QObject;
    ~LocationSource() override = default;

    virtual Authorization authorization() const = 0;
    // The answer comes as authorizationChanged.
    virtual void requestWhenInUseAuthorization() = 0;
    // One fix: fixesArrived or failed, later.
    virtual void requestLocation() = 0;

    // The desktop's location service through Qt Positioning.
    static std::unique_ptr<LocationSource> platform();

signals:
    void authorizationChanged(LocationSource::Authorization status);
    void fixesArrived(const QList<LocationSource::Fix>& fixes);
    void failed(const QString& description);
};
