/*
 * Maps each slot id to one shared session, which is made on first request and reconfigured in
 * place on later ones. Removal pairs dropping the map entry with a disconnect.
 */
#include "core/chat/IrcHub.h"

IrcHub::IrcHub(IrcSession::Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

// Quitting closes nothing on purpose: the sockets simply go with the process.
IrcHub::~IrcHub() = default;

std::shared_ptr<IrcSession> IrcHub::session(const QUuid& slotID, const IrcConfig& cfg)
{
    if (const auto it = m_sessions.constFind(slotID); it != m_sessions.constEnd()) {
        (*it)->updateConfig(cfg);
        return *it;
    }
    auto made = std::make_shared<IrcSession>(cfg, m_options);
    m_sessions.insert(slotID, made);
    return made;
}

std::shared_ptr<IrcSession> IrcHub::find(const QUuid& slotID) const
{
    // Gives a null pointer when the slot has no session.
    return m_sessions.value(slotID);
}

void IrcHub::discard(const QUuid& slotID)
{
    const std::shared_ptr<IrcSession> session = m_sessions.take(slotID);
    if (session)
        session->disconnect();
}

void IrcHub::disconnectAll()
{
    // Walking a copy allows entries to be removed from the real map inside the loop, and keeps
    // each session alive while it disconnects.
    const auto copy = m_sessions;
    for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
        it.value()->disconnect();
        m_sessions.remove(it.key());
    }
}
