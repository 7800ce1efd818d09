#pragma once
// Tells when the machine's links, addresses or routes change, so the network model reads its interface
// kinds, primary interface and routers again instead of polling them.
#include <QObject>

class LinkWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether changes will be told: a watch that could not start tells none, and whoever keeps what it
    // read then reads it again each time instead.
    virtual bool isWatching() const { return true; }

signals:
    void changed();
};
