#pragma once
// LinkWatch over an rtnetlink socket subscribed to link, IPv4/IPv6 address and route changes, read on the
// main thread through a socket notifier. A socket that cannot be opened watches nothing and says so
// through isOpen(); the model then keeps what it read at start.
#include "platform/LinkWatch.h"

class QSocketNotifier;

class NetlinkLinkWatch : public LinkWatch {
    Q_OBJECT
public:
    explicit NetlinkLinkWatch(QObject* parent = nullptr);
    ~NetlinkLinkWatch() override;

    bool isOpen() const { return m_fd >= 0; }
    bool isWatching() const override { return isOpen(); }

private:
    void drain();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
