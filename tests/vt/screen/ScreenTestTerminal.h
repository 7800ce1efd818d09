#pragma once
// A Terminal wired to record what it sends back, for the Screen* suites. In the suites ESC is
// written \x1b, or \033 where a hex digit follows (ESC 7, ESC D, ESC c) so the digit stays apart.
#include "vt/screen/Terminal.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vt::test {

class TestTerminal : private TerminalEvents {
public:
    TestTerminal(int columns, int rows, size_t scrollback = 100) : term(columns, rows, scrollback)
    {
        term.setEvents(this);
    }
    TestTerminal(const TestTerminal&) = delete;
    TestTerminal& operator=(const TestTerminal&) = delete;

    TestTerminal& operator<<(std::string_view bytes)
    {
        term.write(bytes);
        return *this;
    }
    std::string screen() const { return term.screenText(); }
    // screen row and column of the cursor
    std::pair<int, int> cursor() const { return {term.cursor().screenRow, term.cursor().col.value}; }
    const Cell& cell(int row, int col) const { return *term.cellAt(row, col); }
    // absolute row of a screen row
    AbsRow abs(int screenRow) const { return term.topVisibleRow() + screenRow; }

    Terminal term;
    std::vector<std::string> replies;
    std::vector<OscReport> reports;
    std::vector<std::string> titles;
    int bells = 0;

private:
    void replyToChild(std::string_view r) override { replies.emplace_back(r); }
    void escapeReport(const OscReport& r) override { reports.push_back(r); }
    void titleReceived(const std::string& t) override { titles.push_back(t); }
    void bell() override { ++bells; }
};

// Screen rows joined the way screenText() joins them.
inline std::string lines(std::initializer_list<std::string_view> rows)
{
    std::string out;
    bool first = true;
    for (std::string_view r : rows) {
        if (!first)
            out += '\n';
        out += r;
        first = false;
    }
    return out;
}

} // namespace vt::test
