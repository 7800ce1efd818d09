#pragma once
// Debian's vttest run on a real pty against the engine: everything vttest prints goes into a
// vt::Terminal, the terminal's replies (DA, DSR, CPR...) go back to vttest, and scripted keys answer
// its menus. Waiting is by quiet output plus a visible prompt, with a generous deadline, so a loaded
// machine is slower but never wrong.
#include "vt/screen/Terminal.h"

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vt::test {

class VttestSession : private TerminalEvents {
public:
    static constexpr const char* kProgram = "/usr/bin/vttest";

    struct Options {
        int columns = 80;
        int rows = 24;
        std::chrono::milliseconds quiet{250};      // no output for this long: vttest is waiting
        std::chrono::milliseconds deadline{45000}; // per step
    };

    VttestSession();
    explicit VttestSession(Options options);
    ~VttestSession();
    VttestSession(const VttestSession&) = delete;
    VttestSession& operator=(const VttestSession&) = delete;

    // Starts vttest and waits for its main menu. On failure, error says why.
    bool start(std::string& error);
    // Types keys as a keyboard would (Return sends CR LF in newline mode), then waits until vttest
    // has answered and waits for input again.
    bool type(std::string_view keys, std::string& error);

    const Terminal& terminal() const { return m_term; }
    const std::string& output() const { return m_output; } // every byte vttest wrote

private:
    bool waitForPrompt(std::string& error);
    bool promptShown(size_t since) const;
    void sendToChild(std::string_view bytes);
    void replyToChild(std::string_view bytes) override { sendToChild(bytes); }
    void stop();

    Options m_options;
    Terminal m_term;
    int m_master = -1;
    pid_t m_child = -1;
    std::string m_output;
};

} // namespace vt::test
