#pragma once
// Which of the terminal's answers (device attributes, cursor and status reports, mode and colour reports)
// go to the program on the pty. An answer belongs to the program that asked: the foreground process group
// when its query was read. It goes out while that group is in front and has a process left to read it;
// nothing else about the past (an asker that ended before it, a flood) keeps it back.
//
// The gate only decides. The pty child tells it what it sees (the group in front, the end of the asking
// group's leader, whether the rest of that group still runs) and carries out what it answers: writing the
// answer, or dropping the answers that wait for a program that has left. No system calls here, so that
// each decision can be checked on its own.
//
// Answers that reach a shell anyway (an asker that ended with its answers unread in the pty) are the
// shell's to recognise: the program's zsh integration drops them at the line editor.
#include <cstddef>
#include <sys/types.h>

namespace vt {

class ReplyGate {
public:
    enum class Verdict {
        Write,      // to the pty, behind typed input that waits
        NotInFront, // another group is in front now: the asker has ended or was stopped
        AskerEnded, // no process of the asking group is left to read it
        Backlog,    // kMaxWaiting bytes of answers wait already: a program that asks and does not read
    };
    // What becomes of the answers that wait to go into the pty after a change.
    enum class Waiting { Keep, Drop };

    static constexpr size_t kMaxWaiting = 4u << 10;

    // `group` is in front (seen after a read, or as an answer is written); 0 or less: unknown. Drop when
    // the answers that wait were for another group; answers are for `group` from then on.
    Waiting front(pid_t group);
    // The leader of `group` has ended; `othersRun`: another process of the group runs now (the rest of
    // a pipeline whose first program ended). Drop when nobody is left any more to read the asker's
    // answers. Told again as answers come, since the rest of a pipeline may start after its first ended.
    Waiting leaderEnded(pid_t group, bool othersRun);
    // One answer of `bytes` to a query read while `askedBy` was in front (0: unknown, then whoever is in
    // front), with `front` in front now and `waiting` answer bytes not yet in the pty.
    Verdict judge(pid_t askedBy, pid_t front, size_t bytes, size_t waiting) const;

    pid_t asker() const { return m_asker; } // 0 before the first
    bool askerEnded() const { return m_ended; }
    void reset();

private:
    pid_t m_asker = 0;
    bool m_ended = false;
};

} // namespace vt
