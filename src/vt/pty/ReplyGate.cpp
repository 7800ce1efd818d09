#include "vt/pty/ReplyGate.h"

namespace vt {

ReplyGate::Waiting ReplyGate::front(pid_t group)
{
    if (group <= 0 || group == m_asker)
        return Waiting::Keep;
    // Only the program in front reads the terminal: what waits for another one would reach it as typing.
    m_asker = group;
    m_ended = false;
    return Waiting::Drop;
}

ReplyGate::Waiting ReplyGate::leaderEnded(pid_t group, bool othersRun)
{
    if (group != m_asker)
        return Waiting::Keep;
    // Told again with every answer: a pipeline's first program may end before the shell has even
    // started the rest, which then asks.
    const bool wasEnded = m_ended;
    m_ended = !othersRun;
    return m_ended && !wasEnded ? Waiting::Drop : Waiting::Keep;
}

ReplyGate::Verdict ReplyGate::judge(pid_t askedBy, pid_t front, size_t bytes, size_t waiting) const
{
    const pid_t asker = askedBy > 0 ? askedBy : front;
    if (front > 0 && asker != front)
        return Verdict::NotInFront;
    if (asker == m_asker && m_ended)
        return Verdict::AskerEnded;
    // Only the backlog counts, never what ended before: a program that asks in front is answered.
    if (waiting + bytes > kMaxWaiting)
        return Verdict::Backlog;
    return Verdict::Write;
}

void ReplyGate::reset()
{
    m_asker = 0;
    m_ended = false;
}

} // namespace vt
