// The program's record of when each pinged host fell silent, shared by the pulse panels of every window.
#include "core/network/PulseOutages.h"

#include <gtest/gtest.h>

namespace {

const std::optional<double> miss;

} // namespace

// The main window's panel has missed the host for 29 minutes when a second window's panel pings it first:
// both read the first miss of all.
TEST(PulseOutages, OneFirstMissPerHostWhicheverPanelHadIt)
{
    PulseOutages outages;
    const int mainPanel = 1, secondPanel = 2; // stand for two panels by their addresses
    outages.watch(&mainPanel, {"nas.lan", "gateway"});
    outages.record({{"nas.lan", miss}, {"gateway", 1.5}}, 100);
    outages.record({{"nas.lan", miss}, {"gateway", 1.5}}, 102);
    outages.watch(&secondPanel, {"NAS.lan"});
    outages.record({{"NAS.lan", miss}}, 1836);
    EXPECT_EQ(outages.silentSince("nas.lan"), 100.0);
    EXPECT_EQ(outages.silentSince("NAS.LAN"), 100.0) << "host names are the same in any case";
    EXPECT_EQ(outages.silentSince("gateway"), std::nullopt);

    // A reply to any panel ends the silence; the next miss begins another.
    outages.record({{"NAS.lan", 4.0}}, 1838);
    EXPECT_EQ(outages.silentSince("nas.lan"), std::nullopt);
    outages.record({{"nas.lan", miss}}, 1840);
    EXPECT_EQ(outages.silentSince("nas.lan"), 1840.0);

    // Kept while a panel lists the host; forgotten once none does, and never recorded for a host no panel
    // lists.
    outages.forget(&mainPanel);
    EXPECT_EQ(outages.silentSince("nas.lan"), 1840.0);
    outages.watch(&secondPanel, {"router"});
    EXPECT_EQ(outages.silentSince("nas.lan"), std::nullopt);
    outages.record({{"nas.lan", miss}}, 1842);
    EXPECT_EQ(outages.silentSince("nas.lan"), std::nullopt);
}
