/*
 * Checks how a widget's settings and slot number turn into one animation style and one seed. The
 * table of names fixes the identifiers and their order, and the list of hack modes fixes what an
 * unset style can become. Resolving ties these together: a valid seed, or else a hash of the slot,
 * picks an entry from that list, while a named style is taken as it is.
 */
#include "core/ambient/BusyStyle.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(BusyStyle, IdentifiersTitlesAndOrder)
{
    struct Case {
        const char* raw;
        const char* title;
    };
    const Case cases[] = {
        {"random", "Random"},           {"cracker", "Password Cracker"},  {"sniff", "Packet Sniff"},
        {"uplink", "Satellite Uplink"}, {"decrypt", "Mainframe Decrypt"}, {"compile", "Compile / Exploit"},
        {"portscan", "Port Scan"},      {"firewall", "Firewall"},         {"exfil", "Data Exfil"},
        {"hacker", "Classic Hacker"},   {"install", "Package Install"},   {"logtail", "Log Tail"},
        {"dmesg", "Kernel Boot"},       {"dbmigrate", "DB Migration"},    {"traceroute", "Traceroute Map"},
        {"k8s", "Pod Rollout"},         {"aitrain", "AI Training"},       {"rsync", "File Transfer"},
        {"gitclone", "Git Clone"},
    };
    // Stops the test on a size mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(std::size(cases), BusyStyle::allCases().size());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const BusyStyle style = BusyStyle::allCases()[index];
        EXPECT_EQ(style.rawValue(), QString::fromUtf8(cases[index].raw));
        EXPECT_EQ(style.id(), style.rawValue());
        EXPECT_EQ(style.title(), QString::fromUtf8(cases[index].title));
        EXPECT_EQ(BusyStyle::fromRawValue(style.rawValue()), style);
    }
    // Matching is exact: neither case nor blanks are forgiven here, so a caller has to trim a
    // typed name first.
    for (const char* text : {"Cracker", " cracker", "", "hack"})
        EXPECT_EQ(BusyStyle::fromRawValue(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(BusyStyle, HackModesLeaveOutRandomAndHacker)
{
    QStringList modes;
    for (BusyStyle style : BusyStyle::hackModes())
        modes << style.rawValue();
    // The order counts as much as the content, since a seed picks a mode by its remainder. Moving
    // an entry would change the style that existing slots and seeds show.
    EXPECT_EQ(modes, (QStringList{"cracker", "sniff", "uplink", "decrypt", "compile", "portscan", "firewall", "exfil",
                                  "install", "logtail", "dmesg", "dbmigrate", "traceroute", "k8s", "aitrain", "rsync",
                                  "gitclone"}));
}

TEST(BusyStyle, ResolveBySlotHashAndSeed)
{
    struct Case {
        const char* name;
        WidgetConfig config;
        int slot;
        BusyStyle::Case style;
        std::uint64_t seed;
    };
    // With no style named, the mode is seed % 17 as an index into hackModes(): 42 % 17 is 8, which
    // is install, and the slot 0 hash leaves 4, which is compile. A seed that doesn't parse as an
    // unsigned 64-bit number falls back to the slot hash. An unknown style name leaves that hash
    // unchanged too, while a known one changes the seed.
    const Case cases[] = {
        {"slot 0", {}, 0, BusyStyle::compile, 16553744181485146158ull},
        {"slot 1", {}, 1, BusyStyle::uplink, 17116424905932392359ull},
        {"slot 2", {}, 2, BusyStyle::firewall, 16573371215998520628ull},
        {"slot 3", {}, 3, BusyStyle::firewall, 3760709699216447557ull},
        {"slot 4", {}, 4, BusyStyle::compile, 11983010535154230098ull},
        {"outside a slot", {}, -1, BusyStyle::gitclone, 12004578537235001734ull},
        {"named style", {{"style", "cracker"}}, 0, BusyStyle::cracker, 15764738067459593562ull},
        {"padded name", {{"style", " cracker\t"}}, 0, BusyStyle::cracker, 15764738067459593562ull},
        {"wrong case behaves like no setting",
         {{"style", "  Cracker "}},
         0,
         BusyStyle::compile,
         16553744181485146158ull},
        {"seed", {{"seed", "42"}}, 0, BusyStyle::install, 42},
        {"seed with a plus", {{"seed", "+42"}}, 3, BusyStyle::install, 42},
        {"largest seed",
         {{"seed", "18446744073709551615"}},
         0,
         BusyStyle::hackModes()[18446744073709551615ull % 17],
         18446744073709551615ull},
        {"negative seed", {{"seed", "-42"}}, 0, BusyStyle::compile, 16553744181485146158ull},
        {"seed with letters", {{"seed", "4x2"}}, 0, BusyStyle::compile, 16553744181485146158ull},
        {"seed of 2^64", {{"seed", "18446744073709551616"}}, 0, BusyStyle::compile, 16553744181485146158ull},
        {"seed with a blank inside", {{"seed", "4 2"}}, 0, BusyStyle::compile, 16553744181485146158ull},
        {"hacker is only ever chosen", {{"style", "hacker"}}, 2, BusyStyle::hacker, BusyStyle::slotHash("2|hacker")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BusyStyleResolution resolved = BusyStyle::resolve(c.config, c.slot);
        EXPECT_EQ(resolved.style, c.style) << resolved.style.rawValue().toStdString();
        EXPECT_EQ(resolved.seed, c.seed);
    }
}

TEST(BusyStyle, RandomNeverResolvesToRandomOrHacker)
{
    // Starts at -1 to include the value used outside a slot.
    for (int slot = -1; slot < 200; ++slot) {
        const BusyStyle style = BusyStyle::resolve({}, slot).style;
        EXPECT_NE(style, BusyStyle::random);
        EXPECT_NE(style, BusyStyle::hacker);
    }
}
