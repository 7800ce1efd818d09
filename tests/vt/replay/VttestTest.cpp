// The engine against Debian's vttest: every screen of the menus below is walked to from vttest's
// main menu and compared with a reviewed dump (tests/fixtures/vttest/<menu>-<step>.dump). vttest's
// own text says what each screen must look like; notes at the top of a dump explain deliberate
// differences from a real VT100.
#include "vt/support/ScreenDump.h"
#include "vt/support/VttestSession.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

struct VttestScreen {
    std::string dump;              // file name under tests/fixtures/vttest, without ".dump"
    std::vector<std::string> keys; // typed from the main menu, waiting for vttest after each
    std::string knownBug;          // when set, the engine is known to get this screen wrong
};

// Screens 1..count of a test reached by `path` (menu choices from the main menu), each one more
// Return further.
void addScreens(std::vector<VttestScreen>& out, const std::vector<std::string>& path, int count)
{
    std::string name;
    std::vector<std::string> keys;
    for (const std::string& choice : path) {
        name += (name.empty() ? "" : ".") + choice;
        keys.push_back(choice + "\r");
    }
    for (int step = 1; step <= count; ++step) {
        out.push_back({name + "-" + std::to_string(step), keys, {}});
        keys.push_back("\r");
    }
}

// Engine faults, by dump name; the dump shows the correct screen.
const std::map<std::string, std::string>& knownBugs()
{
    static const std::map<std::string, std::string> bugs = {};
    return bugs;
}

std::vector<VttestScreen> allScreens()
{
    std::vector<VttestScreen> screens;
    screens.push_back({"menu", {}, {}});
    addScreens(screens, {"1"}, 6);       // cursor movements
    addScreens(screens, {"2"}, 15);      // screen features
    addScreens(screens, {"3", "8"}, 1);  // VT100 character sets
    addScreens(screens, {"3", "9"}, 1);  // shift in / shift out
    addScreens(screens, {"3", "10"}, 1); // VT220 locking shifts
    addScreens(screens, {"3", "11"}, 2); // VT220 single shifts
    addScreens(screens, {"6", "1"}, 2);  // answerback
    addScreens(screens, {"6", "2"}, 3);  // line feed / new line mode
    addScreens(screens, {"6", "3"}, 1);  // DSR and CPR, also in origin mode
    addScreens(screens, {"6", "4"}, 1);  // primary DA
    addScreens(screens, {"6", "5"}, 1);  // secondary DA
    addScreens(screens, {"6", "7"}, 1);  // DECREQTPARM
    // The second pass of menu 8 repeats it for 132 columns, which the engine never offers.
    addScreens(screens, {"8"}, 7);                 // VT102 insert/delete line and character, insert mode
    addScreens(screens, {"11", "1", "2", "4"}, 3); // DECSCA with DECSED/DECSEL, then ED/EL, ECH/ICH/DCH
    addScreens(screens, {"11", "7", "2"}, 1);      // REP
    addScreens(screens, {"11", "7", "4"}, 1);      // SL
    addScreens(screens, {"11", "7", "5"}, 1);      // SR
    for (VttestScreen& s : screens)
        if (auto it = knownBugs().find(s.dump); it != knownBugs().end())
            s.knownBug = it->second;
    return screens;
}

void PrintTo(const VttestScreen& s, std::ostream* os)
{
    *os << s.dump;
}

class Vttest : public testing::TestWithParam<VttestScreen> {};

TEST_P(Vttest, ScreenMatchesReviewedDump)
{
    const VttestScreen& screen = GetParam();
    if (!screen.knownBug.empty())
        GTEST_SKIP() << screen.knownBug;

    vt::test::VttestSession session;
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    for (size_t i = 0; i < screen.keys.size(); ++i)
        ASSERT_TRUE(session.type(screen.keys[i], error))
            << error << " (after key " << i + 1 << " of " << screen.keys.size() << ")\n"
            << vt::test::screenDump(session.terminal());
    const auto file = std::filesystem::path(QUORTERM_FIXTURES) / "vttest" / (screen.dump + ".dump");
    EXPECT_TRUE(vt::test::matchesReviewedDump(vt::test::screenDump(session.terminal()), file));
}

std::string testName(const testing::TestParamInfo<VttestScreen>& info)
{
    std::string name = info.param.dump == "menu" ? "main_menu" : "m" + info.param.dump;
    for (char& c : name)
        if (c == '.' || c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, Vttest, testing::ValuesIn(allScreens()), testName);

} // namespace
