#pragma once
// The IRC sessions of the drawer, one per slot id, kept apart from the views that show them: a slot's
// panel may be rebuilt or leave the screen while its connection stays up. The application owns the one
// hub and hands it to the widgets; a session leaves it only through discard() or disconnectAll(), always
// disconnected first. Main thread only.
#include "core/chat/IrcSession.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <memory>

class IrcHub : public QObject {
    Q_OBJECT
public:
    explicit IrcHub(IrcSession::Options options = {}, QObject* parent = nullptr);
    ~IrcHub() override;

    // The slot's session, made (unconnected) when missing; an existing one takes the configuration. The
    // pointer stays valid for its holder after the hub lets the session go.
    std::shared_ptr<IrcSession> session(const QUuid& slotID, const IrcConfig& cfg);
    // The slot's session when there is one.
    std::shared_ptr<IrcSession> find(const QUuid& slotID) const;
    void discard(const QUuid& slotID);
    void disconnectAll();
    int sessionCount() const { return int(m_sessions.size()); }

private:
    IrcSession::Options m_options;
    QHash<QUuid, std::shared_ptr<IrcSession>> m_sessions;
};
