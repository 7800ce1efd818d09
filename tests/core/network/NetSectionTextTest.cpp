// The network section's rules without a view.
#include "core/network/NetSectionText.h"

#include <gtest/gtest.h>

using namespace NetSectionText;

// Checks the rules that turn a widget's settings and one interface's data into row counts, labels
// and tones, without drawing anything. Tables pin the values on both sides of a limit where a rule
// changes. The wifi and address tests fill a single NetIface step by step, so their checks depend
// on the order of the assignments before them.
TEST(NetSectionText, ConnectionRows)
{
    struct Case {
        const char* value; // nullptr: not set
        int rows;
    };
    // Whole numbers are trimmed and held to 0 through 10, so 12 gives 10 and -2 gives 0. Text that
    // is not a whole number, such as 2.5, falls back to 3 just like a missing setting.
    const Case cases[] = {{nullptr, 3}, {"0", 0}, {"-2", 0},  {"+0", 0}, {"12", 10}, {"", 3},
                          {"abc", 3},   {"5", 5}, {" 7 ", 7}, {"+4", 4}, {"2.5", 3}};
    for (const Case& c : cases) {
        WidgetConfig config;
        if (c.value)
            config.insert("connections", c.value);
        EXPECT_EQ(maxConns(config), c.rows) << (c.value ? c.value : "(none)");
    }
    EXPECT_TRUE(wantsSSID({{"ssid", "on"}}));
    // The match is case-sensitive: only the lower-case form turns the name on here.
    EXPECT_FALSE(wantsSSID({{"ssid", "On"}}));
    EXPECT_FALSE(wantsSSID({}));
}

TEST(NetSectionText, SignalLevelsAndColours)
{
    struct Case {
        int rssi;
        int level;
        Tone tone;
    };
    // Level and tone have separate limits: -67 and -68 are both level 2, yet the tone already
    // drops from ok to warning. Likewise -78 and -79 share level 1 but go from warning to alert.
    const Case cases[] = {{-40, 4, Tone::ok},      {-55, 4, Tone::ok},      {-56, 3, Tone::ok},
                          {-67, 2, Tone::ok},      {-68, 2, Tone::warning}, {-70, 2, Tone::warning},
                          {-78, 1, Tone::warning}, {-79, 1, Tone::alert},   {-85, 1, Tone::alert},
                          {-86, 0, Tone::alert}};
    for (const Case& c : cases) {
        EXPECT_EQ(signalLevel(c.rssi), c.level) << c.rssi;
        EXPECT_EQ(rssiTone(c.rssi), c.tone) << c.rssi;
    }
    EXPECT_EQ(noiseText(-70, -90), QStringLiteral("noise -90 · SNR 20"));
}

TEST(NetSectionText, StateLabels)
{
    struct Case {
        QString state;
        QString label;
        Tone tone;
    };
    // Both spellings of a state must give the same label and tone. FinWait1 is only upper-cased
    // and gets no underscore.
    const Case cases[] = {{"Established", "ESTAB", Tone::ok},       {"ESTABLISHED", "ESTAB", Tone::ok},
                          {"SynSent", "SYN_SENT", Tone::warning},   {"syn_sent", "SYN_SENT", Tone::warning},
                          {"CloseWait", "CLOSE_WAIT", Tone::alert}, {"TimeWait", "TIME_WAIT", Tone::warning},
                          {"Closed", "CLOSED", Tone::alert},        {"Listen", "LISTEN", Tone::warning},
                          {"FinWait1", "FINWAIT1", Tone::warning}};
    for (const Case& c : cases) {
        EXPECT_EQ(stateShort(c.state), c.label) << c.state.toStdString();
        EXPECT_EQ(stateTone(c.state), c.tone) << c.state.toStdString();
    }
}

TEST(NetSectionText, CutsCountWhatTheUserSees)
{
    EXPECT_EQ(appText("abcdefghijkl"), "abcdefghijkl");
    EXPECT_EQ(appText("abcdefghijklm"), "abcdefghijk…");
    EXPECT_EQ(appText("ééééééééééééé"), "ééééééééééé…"); // combining accents are one character each
    // 26 letters plus ":443" make 30 characters, which still fit. One more forces a cut to 29 and
    // an ellipsis, so the result is 30 long again.
    const QString thirty = QString(26, u'a') + ":443";
    EXPECT_EQ(remoteText(thirty), thirty);
    EXPECT_EQ(remoteText(thirty + "1"), QString(26, u'a') + ":44…");
}

TEST(NetSectionText, WifiAndNameTexts)
{
    NetIface f;
    f.kind = NetIface::Kind::wifi;
    EXPECT_EQ(wifiLine(f), "");
    f.channel = "36 · 5G";
    EXPECT_EQ(wifiLine(f), "ch 36 · 5G");
    f.txRate = 433.5;
    EXPECT_EQ(wifiLine(f), "ch 36 · 5G · 434 Mb/s");
    // With the channel gone, its "ch" prefix and the separator must go too, leaving the rate
    // alone.
    f.channel.reset();
    EXPECT_EQ(wifiLine(f), "434 Mb/s");

    EXPECT_EQ(ssidText(f, "on"), std::nullopt);
    f.ssid = "Home";
    EXPECT_EQ(ssidText(f, "on"), QStringLiteral("“Home”"));
    // The name is set by now, yet the permission states still win over it.
    EXPECT_EQ(ssidText(f, "asking"), QStringLiteral("SSID: allow Location…"));
    EXPECT_EQ(ssidText(f, "denied"), QStringLiteral("SSID: Location denied"));
    EXPECT_EQ(ssidText(f, "off"), std::nullopt);
}

TEST(NetSectionText, AddressAndTotals)
{
    NetIface f;
    f.ip = "10.0.0.5";
    EXPECT_EQ(addressLabel(f), "10.0.0.5");
    f.gateway = "10.0.0.1";
    EXPECT_EQ(addressLabel(f), "10.0.0.5 → gw 10.0.0.1");

    struct Case {
        std::uint64_t errors, drops;
        QString value;
        Tone tone;
    };
    // Errors alone only warn; a single drop raises the alert, even with no errors.
    const Case cases[] = {{0, 0, "0 / 0", Tone::ok},
                          {3, 0, "3 / 0", Tone::warning},
                          {3, 1, "3 / 1", Tone::alert},
                          {0, 2, "0 / 2", Tone::alert}};
    for (const Case& c : cases) {
        f.errors = c.errors;
        f.drops = c.drops;
        EXPECT_EQ(totalsValue(f), c.value);
        EXPECT_EQ(totalsTone(f), c.tone);
    }
    f.totalIn = UINT64_MAX; // beyond the formatter's range: capped, never negative
    // Read as a signed 64-bit number this total would be -1, so a minus sign would give away a
    // missing cap.
    EXPECT_FALSE(totalsLabel(f).contains(u'-'));
    EXPECT_TRUE(totalsLabel(f).startsWith(QStringLiteral("err/drop  Σ ↓")));
}
