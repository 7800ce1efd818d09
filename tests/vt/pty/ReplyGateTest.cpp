// The reply gate's decisions, one story per row: what the pty child tells it, and what it answers.
#include "vt/pty/ReplyGate.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using vt::ReplyGate;

namespace {

constexpr pid_t kShell = 100, kAsker = 200, kNext = 300, kPipeline = 400;

// One thing the pty child does with the gate, and the gate's answer, spelled as in the header.
struct Step {
    enum Kind { Front, LeaderEnded, Answer } kind;
    pid_t group = 0;        // Front, LeaderEnded: the group; Answer: the group that asked
    pid_t front = 0;        // Answer: the group in front now
    bool othersRun = false; // LeaderEnded
    size_t waiting = 0;     // Answer: answer bytes that wait already
    std::string expect;     // "keep"/"drop", or "write"/"not in front"/"asker ended"/"backlog"
};

Step front(pid_t group, std::string expect)
{
    return {Step::Front, group, 0, false, 0, std::move(expect)};
}
Step ended(pid_t group, std::string expect, bool othersRun = false)
{
    return {Step::LeaderEnded, group, 0, othersRun, 0, std::move(expect)};
}
Step answer(pid_t askedBy, pid_t inFront, std::string expect, size_t waiting = 0)
{
    return {Step::Answer, askedBy, inFront, false, waiting, std::move(expect)};
}

std::string text(ReplyGate::Waiting w)
{
    return w == ReplyGate::Waiting::Keep ? "keep" : "drop";
}

std::string text(ReplyGate::Verdict v)
{
    switch (v) {
    case ReplyGate::Verdict::Write:
        return "write";
    case ReplyGate::Verdict::NotInFront:
        return "not in front";
    case ReplyGate::Verdict::AskerEnded:
        return "asker ended";
    case ReplyGate::Verdict::Backlog:
        return "backlog";
    }
    return "?";
}

constexpr size_t kAnswer = 10; // "\e[?62;22c"

// As the pty child does it: the group in front first, then the verdict on the answer.
std::string run(ReplyGate& gate, const Step& s)
{
    switch (s.kind) {
    case Step::Front:
        return text(gate.front(s.group));
    case Step::LeaderEnded:
        return text(gate.leaderEnded(s.group, s.othersRun));
    case Step::Answer:
        gate.front(s.front);
        return text(gate.judge(s.group, s.front, kAnswer, s.waiting));
    }
    return "?";
}

} // namespace

TEST(ReplyGate, AnAskerInFrontIsAnsweredWhateverEndedBeforeIt)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"asker in front", {answer(kAsker, kAsker, "write")}},
        {"the shell asks (printf; read)", {answer(kShell, kShell, "write")}},
        {"unknown asker: whoever is in front", {answer(0, kAsker, "write")}},
        {"no group in front known", {answer(kAsker, 0, "write")}},
        {"asker left the front (it ended, or was stopped)",
         {front(kAsker, "drop"), answer(kAsker, kShell, "not in front"), answer(kShell, kShell, "write")}},
        {"asker ended before the shell took the terminal back",
         {front(kAsker, "drop"), ended(kAsker, "drop"), answer(kAsker, kAsker, "asker ended")}},
        {"next asker right after an end (resize; resize)",
         {front(kAsker, "drop"), ended(kAsker, "drop"), front(kNext, "drop"), answer(kNext, kNext, "write")}},
        {"next asker answered before the gate hears of the end",
         {front(kAsker, "drop"), answer(kNext, kNext, "write"), ended(kAsker, "keep"), answer(kNext, kNext, "write")}},
        {"the shell asks right after a command ended",
         {front(kAsker, "drop"), ended(kAsker, "drop"), answer(kShell, kShell, "write")}},
        {"pipeline whose first program ended",
         {front(kPipeline, "drop"), ended(kPipeline, "keep", true), answer(kPipeline, kPipeline, "write"),
          ended(kPipeline, "drop"), answer(kPipeline, kPipeline, "asker ended")}},
        {"pipeline whose first program ended before the rest started (print -n | ask)",
         {front(kPipeline, "drop"), ended(kPipeline, "drop"), ended(kPipeline, "keep", true),
          answer(kPipeline, kPipeline, "write")}},
        {"an end told twice drops once", {front(kAsker, "drop"), ended(kAsker, "drop"), ended(kAsker, "keep")}},
        {"the end of a group that is not the asker changes nothing",
         {front(kNext, "drop"), ended(kAsker, "keep"), answer(kNext, kNext, "write")}},
        {"a group seen again is not a change", {front(kAsker, "drop"), front(kAsker, "keep"), front(0, "keep")}},
        {"flood: answers wait up to the cap",
         {answer(kAsker, kAsker, "write", ReplyGate::kMaxWaiting - kAnswer),
          answer(kAsker, kAsker, "backlog", ReplyGate::kMaxWaiting - kAnswer + 1)}},
        {"flood of an ended asker, then the next one",
         {answer(kAsker, kAsker, "backlog", ReplyGate::kMaxWaiting), ended(kAsker, "drop"),
          answer(kAsker, kAsker, "asker ended"), answer(kNext, kNext, "write")}},
    };
    for (const Case& c : cases) {
        ReplyGate gate;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(run(gate, c.steps[i]), c.steps[i].expect) << c.name << ", step " << i + 1;
    }
}

// A thousand programs in a row that each ask, are answered, and end with a query left unread.
TEST(ReplyGate, EveryAskerOfALongRowIsAnswered)
{
    ReplyGate gate;
    int answered = 0, refusedAfterTheEnd = 0;
    for (pid_t group = 1000; group < 2000; ++group) {
        gate.front(group);
        answered += gate.judge(group, group, kAnswer, 0) == ReplyGate::Verdict::Write;
        gate.leaderEnded(group, false);
        refusedAfterTheEnd += gate.judge(group, group, kAnswer, 0) == ReplyGate::Verdict::AskerEnded;
    }
    EXPECT_EQ(answered, 1000);
    EXPECT_EQ(refusedAfterTheEnd, 1000);
}

TEST(ReplyGate, ResetForgetsTheAsker)
{
    ReplyGate gate;
    gate.front(kAsker);
    gate.leaderEnded(kAsker, false);
    gate.reset();
    EXPECT_EQ(gate.asker(), 0);
    EXPECT_FALSE(gate.askerEnded());
    // A new child may be given the same number.
    EXPECT_EQ(text(gate.judge(kAsker, kAsker, kAnswer, 0)), "write");
}
