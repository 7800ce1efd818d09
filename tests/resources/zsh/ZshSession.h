#pragma once
// A real zsh running the integration on a real pty, through the engine, the way the program starts one:
// login shell, ZDOTDIR at a fresh copy of resources/zsh, the QUORTERM_ variables, a throwaway home and
// state folder. Tests write the state files and the user's own zsh files, start the shell, type lines and
// read back the screen and every escape-sequence report.
#include "core/shell/ShellEvent.h"
#include "vt/pty/PtyChild.h"
#include "vt/screen/Terminal.h"

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zshtest {

struct Report {
    int code = 0;
    std::string payload;
};

class ZshSession : private vt::TerminalEvents {
public:
    static constexpr auto kWait = std::chrono::seconds(30); // generous: only a broken shell takes this long

    explicit ZshSession(int columns = 80, int rows = 24);
    ~ZshSession();
    ZshSession(const ZshSession&) = delete;
    ZshSession& operator=(const ZshSession&) = delete;

    std::filesystem::path home() const { return m_home; }
    std::filesystem::path stateDir() const { return m_state; }
    std::filesystem::path shimDir() const { return m_shim; }
    // The folder of the user's own zsh files (QUORTERM_ORIG_ZDOTDIR); the home folder unless moved.
    std::filesystem::path userDir() const { return m_userDir; }
    void setUserDir(const std::filesystem::path& dir);

    // ---- before start() ----
    // The state files as the program writes them: "prompt-style", "prompt-theme" (with the theme's
    // colours and this style), "prompt-hazard" (off) and "themes.txt". The prompt is native unless the
    // style is "keep".
    void setPrompt(const QString& style, const QString& themeId = QStringLiteral("neon-tokyo"));
    void setEnv(const std::string& name, const std::string& value); // adds or replaces a variable
    void unsetEnv(const std::string& name);
    std::string env(const std::string& name) const;
    void writeUserFile(const std::string& name, const std::string& text);

    // Any time.
    void writeStateFile(const std::string& name, const std::string& text);

    // A login shell, as the program starts them, unless asked otherwise.
    bool start(bool login = true);
    pid_t pid() const { return m_child.pid(); }

    // ---- driving ----
    void type(const std::string& bytes);
    // Types the line and Return, then waits for the command's end and the next prompt to be drawn.
    bool run(const std::string& line);
    // Waits until `count` prompts have been drawn and the line editor waits for keys.
    bool waitForPrompts(size_t count);
    bool waitForCount(int code, const std::string& payloadPrefix, size_t count); // reports so far
    bool waitForScreenText(const std::string& needle);
    bool waitForExit();

    // ---- reading (thread-safe copies) ----
    std::vector<Report> reports() const;
    size_t reportCount() const;
    size_t count(int code, const std::string& payloadPrefix) const;
    size_t promptsDrawn() const { return count(133, "B"); }
    std::string screenText() const;
    std::string bufferText() const; // scrollback and screen
    std::string cursorLine() const; // the text of the cursor's row
    std::string screenDump() const;
    // The cell where `needle` (UTF-8) first starts on the screen, reading rows top to bottom.
    std::optional<vt::Cell> cellOf(const std::string& needle) const;

    // Reports from `from` on, parsed as the program parses them (with its token and host name); reports
    // the program does not understand are left out.
    std::vector<ShellEvent> events(size_t from = 0) const;
    std::vector<ShellEvent> events(size_t from, const QString& token) const;

private:
    std::vector<std::string> environment() const;
    // Takes the lock and waits until `ready` (run with the lock held) holds, or the shell has gone.
    bool waitFor(const std::function<bool()>& ready);
    // These two need the lock held.
    bool editing() const;
    size_t countLocked(int code, const std::string& payloadPrefix) const;
    // Under m_mutex: called from write().
    void escapeReport(const vt::OscReport& report) override { m_reports.push_back({report.code, report.payload}); }
    void replyToChild(std::string_view reply) override { m_child.write(reply); }

    QTemporaryDir m_root;
    std::filesystem::path m_home, m_shim, m_state, m_userDir;
    std::map<std::string, std::string> m_env;
    int m_columns, m_rows;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    vt::Terminal m_term;
    std::vector<Report> m_reports;
    bool m_exited = false;
    vt::PtyChild m_child; // last: closed first, while the terminal it feeds still exists
};

// The screen with the parts that change from run to run (the clock, durations) masked, for reviewed dumps.
std::string stableDump(const std::string& dump);

} // namespace zshtest
