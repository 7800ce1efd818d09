#pragma once
// Tells when the machine's links, addresses or routes change, so the network model reads its interface
// kinds, primary interface and routers again instead of polling them.
#include <QObject>

class LinkWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};
