#pragma once
// What a Terminal tells its owner. Every call comes synchronously from Terminal::write(), on the
// caller's thread and under the caller's lock, so an implementation only collects or queues; the
// defaults ignore the event.
#include <string>
#include <string_view>

namespace vt {

struct OscReport;

class TerminalEvents {
public:
    virtual ~TerminalEvents() = default;
    virtual void replyToChild(std::string_view /*bytes*/) {}    // DA, DSR, CPR, DECRQM, colour queries...
    virtual void escapeReport(const OscReport& /*report*/) {}   // codes 7, 133, 1337, 7717
    virtual void titleReceived(const std::string& /*title*/) {} // OSC 0 and 2
    virtual void bell() {}
};

} // namespace vt
