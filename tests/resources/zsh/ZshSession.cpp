/*
 * Runs a zsh on a pty, feeds its output to a terminal engine and lets a test wait for, and read,
 * what came of it. Output arrives in the onOutput callback, which writes it to m_term under
 * m_mutex; during that write the terminal hands each escape report back and it is appended to
 * m_reports. The callback then signals m_changed, and the waiting methods test their condition
 * again. The reading methods take the same mutex and return copies, which events() turns into
 * ShellEvents. Variables and the user's zsh files must be in place before start(), which passes
 * m_env on to the shell.
 */
#include "ZshSession.h"

#include "core/shell/HazardPolicy.h"
#include "core/shell/LocalCwd.h"
#include "core/shell/PromptCharPolicy.h"
#include "core/shell/ShellOSC.h"
#include "core/term/ShellSetup.h"
#include "core/theme/PromptStyle.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeCodec.h"
#include "support/ScreenDump.h"
#include "vt/parser/Utf8.h"

#include <QStringList>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace zshtest {
namespace {

// Creates the missing parent folders, so a name may contain subfolders, and replaces existing
// content. The stream is closed on return, so a caller may rename the file straight away.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out{path, std::ios::binary | std::ios::trunc};
    out << text;
}

} // namespace

ZshSession::ZshSession(int columns, int rows) : m_columns(columns), m_rows(rows), m_term(columns, rows)
{
    const fs::path root = m_root.path().toStdString();
    m_home = root / "home";
    m_shim = root / "support" / "zsh";
    m_state = root / "support" / "state";
    m_userDir = m_home;
    fs::create_directories(m_home);
    fs::create_directories(m_state);
    // A copy of the build tree's zsh folder (resources/zsh and the generated widget kinds), as the
    // program makes one: the script must not depend on where the sources are, and
    // nothing a shell writes may land in the source tree.
    fs::create_directories(m_shim.parent_path());
    fs::copy(fs::path(QUORTERM_BINARY_DIR) / "zsh", m_shim, fs::copy_options::recursive);

    // The program's environment contract, with a locale that every machine has.
    m_env = {
        {"TERM", "xterm-256color"},
        {"LANG", "C.UTF-8"},
        {"HOME", m_home.string()},
        {"USER", "quor"},
        {"LOGNAME", "quor"},
        {"TERM_PROGRAM", "QuorTerm"},
        {"ZDOTDIR", m_shim.string()},
        {"QUORTERM_ORIG_ZDOTDIR", m_home.string()},
        {"QUORTERM_ZDOTDIR", m_shim.string()},
        {"QUORTERM_SHIM_DEPTH", "0"},
        {"QUORTERM_INTEGRATION", "1"},
        {"QUORTERM_TOKEN", ShellSetup::token().toStdString()},
        {"QUORTERM_STATE_DIR", m_state.string()},
        {"QUORTERM_HOSTNAME", "testbox"},
        {"QUORTERM_SSH_SHARE", "0"},
        {"QUORTERM_NERD", "0"},
        {"COLORTERM", "truecolor"},
    };
    // Has to follow the assignment of m_env, which replaces the whole map, since setPrompt adds
    // two variables to it. It also needs m_state, where it writes its files.
    setPrompt(QStringLiteral("a"));

    m_term.setEvents(this);
    // The lock covers the whole write because the terminal changes its screen and calls
    // escapeReport during it, and readers must not see either half done.
    m_child.onOutput = [this](const char* data, size_t size, pid_t) {
        std::lock_guard lock(m_mutex);
        m_term.write(std::string_view(data, size));
        m_changed.notify_all();
    };
    // Recording the exit lets a waiting test give up at once instead of sitting out the full
    // kWait.
    m_child.onExit = [this](std::optional<int>) {
        std::lock_guard lock(m_mutex);
        m_exited = true;
        m_changed.notify_all();
    };
}

ZshSession::~ZshSession()
{
    // The callbacks capture this object and use its mutex and terminal, so the child is closed
    // before any member is destroyed.
    m_child.close();
}

void ZshSession::setUserDir(const fs::path& dir)
{
    // Later calls of writeUserFile go to the new folder; files written earlier stay where they
    // were. HOME is not changed.
    m_userDir = dir;
    fs::create_directories(dir);
    setEnv("QUORTERM_ORIG_ZDOTDIR", dir.string());
}

void ZshSession::setPrompt(const QString& style, const QString& themeId)
{
    const CyberTheme theme = ThemeCatalog().theme(themeId);
    const std::optional<PromptStyle> parsed = PromptStyle::parse(style);
    // A style that does not parse falls back to the theme's own layout, so the theme file below
    // has a layout in its second field in either case.
    const QString layout = parsed ? parsed->rawValue() : theme.prompt.style.rawValue();
    // The fields are joined with single blanks and carry no names, so their order is the format.
    const QStringList fields{
        themeId,
        layout,
        ThemeCodec::hex(theme.prompt.path),
        ThemeCodec::hex(theme.prompt.git),
        ThemeCodec::hex(theme.prompt.ok),
        ThemeCodec::hex(theme.prompt.fail),
        ThemeCodec::hex(theme.prompt.muted),
        PromptCharPolicy::sanitize(theme.prompt.character, QStringLiteral(">")),
        ThemeCodec::hex(theme.warning),
        ThemeCodec::hex(theme.bg),
    };
    // An unparsed style is written here as given, while prompt-theme gets the fallback layout.
    writeStateFile("prompt-style", (parsed ? layout : style).toStdString());
    writeStateFile("prompt-theme", fields.join(QLatin1Char(' ')).toStdString());
    writeStateFile("prompt-hazard", HazardPolicy::stateFile(false, HazardPolicy::defaultPatterns).toStdString());

    std::string list;
    for (const CyberTheme& t : ThemeCatalog::originals())
        list += QStringList{t.id, t.name, t.isBuiltIn ? QStringLiteral("built-in") : QStringLiteral("mine")}
                    .join(QLatin1Char('\t'))
                    .toStdString() +
                "\n";
    writeStateFile("themes.txt", list);

    // Both "keep" and "mine" put "keep" into the two variables. A call after start() still
    // rewrites the state files, but the running shell does not see the changed variables.
    const bool native = style != QLatin1String("keep") && style != QLatin1String("mine");
    setEnv("QUORTERM_PROMPT", native ? themeId.toStdString() : "keep");
    setEnv("QUORTERM_PROMPT_STYLE", native ? layout.toStdString() : "keep");
}

void ZshSession::setEnv(const std::string& name, const std::string& value)
{
    m_env[name] = value;
}

void ZshSession::unsetEnv(const std::string& name)
{
    m_env.erase(name);
}

// An unset variable and one set to nothing both come back as an empty string.
std::string ZshSession::env(const std::string& name) const
{
    const auto it = m_env.find(name);
    return it == m_env.end() ? std::string() : it->second;
}

void ZshSession::writeUserFile(const std::string& name, const std::string& text)
{
    writeFile(m_userDir / name, text);
}

void ZshSession::writeStateFile(const std::string& name, const std::string& text)
{
    // Whole and atomically, as the program does: the shell may be reading.
    const fs::path target = m_state / name;
    // The temporary file lies in the same folder, because a rename replaces its target in one step
    // only within one file system.
    const fs::path temp = m_state / ("." + name + ".tmp");
    writeFile(temp, text);
    fs::rename(temp, target);
}

std::vector<std::string> ZshSession::environment() const
{
    std::vector<std::string> env;
    for (const auto& [name, value] : m_env)
        env.push_back(name + "=" + value);
    return env;
}

bool ZshSession::start(bool login)
{
    // A leading dash in the program's own name is how zsh is told to act as a login shell.
    return m_child.start("/usr/bin/zsh", {}, environment(), login ? "-zsh" : "zsh", m_home.string(), m_columns, m_rows);
}

void ZshSession::type(const std::string& bytes)
{
    m_child.write(bytes);
}

bool ZshSession::waitFor(const std::function<bool()>& ready)
{
    std::unique_lock lock(m_mutex);
    // The condition is tested again after the wait, so a shell that met it and then exited still
    // counts as success, while an exit without it or a timeout gives false. Since ready runs with
    // the lock held, it must use countLocked and m_term directly: count() or screenText() would
    // lock the same mutex a second time.
    return m_changed.wait_for(lock, kWait, [&] { return ready() || m_exited; }) && ready();
}

bool ZshSession::waitForPrompts(size_t count)
{
    return waitFor([&] { return countLocked(133, "B") >= count && editing(); });
}

bool ZshSession::editing() const
{
    // The line editor turns bracketed paste on as its last step before it reads keys; until then the
    // screen may still change.
    return m_term.modes().bracketedPaste;
}

bool ZshSession::waitForCount(int code, const std::string& payloadPrefix, size_t count)
{
    return waitFor([&] { return countLocked(code, payloadPrefix) >= count; });
}

bool ZshSession::run(const std::string& line)
{
    size_t ends = 0;
    {
        std::lock_guard lock(m_mutex);
        // Remembered before typing, so that the end and prompt of earlier commands cannot satisfy
        // the wait.
        ends = m_reports.size();
    }
    type(line + "\r");
    // The end of this command, then a whole prompt after it.
    return waitFor([&] {
        bool ended = false;
        // Each wake-up scans again from the same index, so nothing is carried over between calls.
        // For the marks "D;0", "A", "B" the first sets ended and the last lets editing() decide; a
        // "B" without an end before it is passed over.
        for (size_t i = ends; i < m_reports.size(); ++i) {
            const Report& r = m_reports[i];
            if (r.code == 133 && r.payload.starts_with("D"))
                ended = true;
            else if (ended && r.code == 133 && r.payload == "B")
                return editing();
        }
        return false;
    });
}

bool ZshSession::waitForScreenText(const std::string& needle)
{
    return waitFor([&] { return m_term.screenText().find(needle) != std::string::npos; });
}

bool ZshSession::waitForExit()
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kWait, [&] { return m_exited; });
}

std::vector<Report> ZshSession::reports() const
{
    std::lock_guard lock(m_mutex);
    return m_reports;
}

size_t ZshSession::reportCount() const
{
    std::lock_guard lock(m_mutex);
    return m_reports.size();
}

size_t ZshSession::count(int code, const std::string& payloadPrefix) const
{
    std::lock_guard lock(m_mutex);
    return countLocked(code, payloadPrefix);
}

size_t ZshSession::countLocked(int code, const std::string& payloadPrefix) const
{
    size_t n = 0;
    // Each match adds one. The payload is compared by prefix, so "D" counts both "D;0" and "D;42".
    for (const Report& r : m_reports)
        n += r.code == code && r.payload.starts_with(payloadPrefix);
    return n;
}

std::string ZshSession::screenText() const
{
    std::lock_guard lock(m_mutex);
    return m_term.screenText();
}

std::string ZshSession::bufferText() const
{
    std::lock_guard lock(m_mutex);
    return m_term.bufferText();
}

std::string ZshSession::cursorLine() const
{
    std::lock_guard lock(m_mutex);
    const vt::AbsRow row = m_term.cursor().row;
    return m_term.text(row, row + 1, vt::TextJoin::PerRow);
}

std::string ZshSession::screenDump() const
{
    std::lock_guard lock(m_mutex);
    return vt::test::screenDump(m_term);
}

std::optional<vt::Cell> ZshSession::cellOf(const std::string& needle) const
{
    std::lock_guard lock(m_mutex);
    // Rows are searched one at a time, so text that wraps onto the next row is not found.
    for (int row = 0; row < m_term.rows(); ++row) {
        // The row's text with the cell each character starts in.
        std::string text;
        // Bytes and columns drift apart: in "雨x" the x starts at byte 3 but in column 2, giving
        // the pairs (0, 0) and (3, 2).
        std::vector<std::pair<size_t, int>> starts; // byte offset -> column
        for (int col = 0; col < m_term.columns(); ++col) {
            const vt::Cell* cell = m_term.cellAt(row, col);
            // A spacer has no character of its own, so adding a blank for it would break up text
            // with wide characters. Cells with no character do become blanks, which keeps the gaps
            // between words.
            if (!cell || cell->spacer())
                continue;
            starts.emplace_back(text.size(), col);
            vt::appendUtf8(text, cell->cp ? cell->cp : U' ');
        }
        const size_t at = text.find(needle);
        if (at == std::string::npos)
            continue;
        for (const auto& [offset, col] : starts)
            if (offset == at)
                return *m_term.cellAt(row, col);
    }
    return std::nullopt;
}

std::vector<ShellEvent> ZshSession::events(size_t from) const
{
    return events(from, ShellSetup::token());
}

std::vector<ShellEvent> ZshSession::events(size_t from, const QString& token) const
{
    std::vector<ShellEvent> out;
    const QString host = LocalCwd::hostName();
    // Parsing works on a copy, so the lock is not held meanwhile. The index counts raw reports,
    // not events: one that does not parse is skipped, so positions in the result can differ from
    // those in reports().
    const std::vector<Report> all = reports();
    for (size_t i = from; i < all.size(); ++i) {
        const Report& r = all[i];
        const QString payload = QString::fromUtf8(r.payload.data(), qsizetype(r.payload.size()));
        if (std::optional<ShellEvent> event = ShellOSC::parse(r.code, payload, token, host))
            out.push_back(*event);
    }
    return out;
}

std::string stableDump(const std::string& dump)
{
    // Same widths, so colour runs keep their columns.
    static const std::regex clock{R"(\b\d\d:\d\d:\d\d\b)"};
    static const std::regex seconds{R"(\b\d\.\d\ds\b)"};
    return std::regex_replace(std::regex_replace(dump, clock, "HH:MM:SS"), seconds, "N.NNs");
}

} // namespace zshtest
