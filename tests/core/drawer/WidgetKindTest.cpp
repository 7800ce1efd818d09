/*
 * Pins down the fixed catalogue of widget kinds and categories: their order, names and texts, the
 * way back from a raw value, and the search over them. The tests lean on one rule, that a kind's
 * enum value is also its index in allCases(). The helpers turn lists of kinds into raw values, so
 * searches are compared as readable strings in catalogue order. Category borders and search
 * expectations are given as index ranges, so adding or moving a kind means changing the tables and
 * those numbers together.
 */
#include "core/widgetkit/WidgetKind.h"

#include "DrawerPrinters.h"
#include "core/app/AllWidgetRules.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Keeps order and repeats as they come, so comparing two results also compares their order.
QStringList rawValuesOf(const QList<WidgetKind>& kinds)
{
    QStringList raw;
    for (WidgetKind kind : kinds)
        raw << kind.rawValue();
    return raw;
}

// Asks each kind in catalogue order, so the expected lists further down must be written in that
// order and not by how well a kind matches.
QStringList matching(const QString& query)
{
    QList<WidgetKind> found;
    for (WidgetKind kind : WidgetKind::allCases())
        if (kind.matches(query))
            found << kind;
    return rawValuesOf(found);
}

// Both ends are included: 0 to 18 gives 19 kinds. The indexes are not checked, so they must lie
// inside allCases(); a `first` above `last` gives an empty list.
QStringList kindsInRange(int first, int last)
{
    QList<WidgetKind> kinds;
    for (int index = first; index <= last; ++index)
        kinds << WidgetKind::allCases()[std::size_t(index)];
    return rawValuesOf(kinds);
}

} // namespace

TEST(WidgetKind, RawValuesAreTheCaseNamesInOrder)
{
    const QStringList expected{"stats",    "clocks",   "nowplaying", "weather",   "ping",   "pulse",     "ports",
                               "git",      "procs",    "docker",     "clipboard", "cert",   "netmap",    "sshstats",
                               "logtail",  "thermal",  "ledger",     "grok",      "irc",    "matrix",    "hex",
                               "radar",    "globe",    "audio",      "busy",      "glitch", "glitchpet", "cipherdrop",
                               "beatgrid", "choombas", "call",       "wire",      "cam"};
    // Fatal on a mismatch, because the loop uses one index for both lists and would run past the
    // end of a shorter `expected`.
    ASSERT_EQ(WidgetKind::allCases().size(), std::size_t(expected.size()));
    for (std::size_t index = 0; index < WidgetKind::allCases().size(); ++index) {
        const WidgetKind kind = WidgetKind::allCases()[index];
        SCOPED_TRACE(expected[qsizetype(index)].toStdString());
        // Position and enum value have to agree, or the index ranges used elsewhere in these tests
        // would name the wrong kinds.
        EXPECT_EQ(int(WidgetKind::Case(kind)), int(index));
        EXPECT_EQ(kind.rawValue(), expected[qsizetype(index)]);
        EXPECT_EQ(kind.id(), kind.rawValue());
        EXPECT_EQ(WidgetKind::fromRawValue(expected[qsizetype(index)]), kind);
    }
}

TEST(WidgetKind, FromRawValueIsExact)
{
    // Near misses: other capitals, outer blanks, a part of a name, a hyphen or a blank inside.
    // None may be trimmed or folded into a real kind; the answer is nullopt, not a default.
    for (const char* text : {"", "Stats", "STATS", " stats", "stats ", "stat", "now-playing", "widget", "ssh stats"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(WidgetKind::fromRawValue(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(WidgetKind, TextsOfEveryKind)
{
    using C = WidgetCategory;
    // Each row names its kind, so the order of rows does not matter to the checks.
    struct Case {
        WidgetKind::Case kind;
        const char* title;
        C::Case category;
        const char* symbol;
        const char* blurb;
    };
    const Case cases[] = {
        {WidgetKind::stats, "SYS STATS", C::useful, "cpu", "Clock + live CPU / memory"},
        {WidgetKind::clocks, "WORLD CLOCKS", C::useful, "globe.americas", "Denver, Tokyo, London, Night City"},
        {WidgetKind::nowplaying, "NOW PLAYING", C::useful, "music.note", "Music player / Spotify controls + ASCII art"},
        {WidgetKind::weather, "NEON WEATHER", C::useful, "cloud.sun", "Open-Meteo forecast, ASCII icons"},
        {WidgetKind::ping, "PING GRID", C::useful, "square.grid.3x3.fill", "Ping hosts: green/red tiles + RTT"},
        {WidgetKind::pulse, "PULSE", C::useful, "waveform.path.ecg", "Pinned hosts: live latency, loss, up/down"},
        {WidgetKind::ports, "PORT WATCH", C::useful, "network", "Local listening TCP ports (lsof)"},
        {WidgetKind::git, "GIT PULSE", C::useful, "arrow.triangle.branch",
         "Branch, dirty files, commits for shell cwd"},
        {WidgetKind::procs, "PROCESSES", C::useful, "list.number", "Top CPU processes"},
        {WidgetKind::docker, "DOCKER", C::useful, "shippingbox", "Running containers (if Docker present)"},
        {WidgetKind::clipboard, "CLIPBOARD", C::useful, "doc.on.clipboard", "Recent copies (memory only)"},
        {WidgetKind::cert, "CERT EXPIRY", C::useful, "lock.shield", "TLS certificate days remaining"},
        {WidgetKind::netmap, "NETWORK MAP", C::useful, "point.3.connected.trianglepath.dotted",
         "Topolyx project or local ARP"},
        {WidgetKind::sshstats, "LIVE SSH STATS", C::useful, "chart.xyaxis.line", "Remote CPU/mem/load/disk over SSH"},
        {WidgetKind::logtail, "LOG TAIL", C::useful, "text.alignleft", "Remote tail -F with error highlighting"},
        {WidgetKind::thermal, "THERMAL & POWER", C::useful, "thermometer.medium",
         "Thermal pressure, battery, watts, power-saver profile"},
        {WidgetKind::ledger, "COMMAND LEDGER", C::useful, "list.bullet.rectangle",
         "Last 20 commands: exit, time, slowest (secrets redacted)"},
        {WidgetKind::grok, "GROK BOT", C::useful, "bubble.left.and.text.bubble.right",
         "Chat with Grok (xAI key in keyring)"},
        {WidgetKind::irc, "IRC", C::useful, "antenna.radiowaves.left.and.right",
         "TLS IRC: one network, few channels, keyring pass"},
        {WidgetKind::matrix, "MATRIX RAIN", C::eyeCandy, "chevron.left.forwardslash.chevron.right",
         "Falling code rain"},
        {WidgetKind::hex, "HEX STREAM", C::eyeCandy, "number", "Scrolling memory hex dump"},
        {WidgetKind::radar, "RADAR SWEEP", C::eyeCandy, "dot.radiowaves.left.and.right",
         "Rotating sweep with contacts"},
        {WidgetKind::globe, "GLOBE TRACE", C::eyeCandy, "globe", "Spinning ASCII earth with traces"},
        {WidgetKind::audio, "AUDIO VISUALIZER", C::eyeCandy, "waveform", "Mic level bars, or demo mode"},
        {WidgetKind::busy, "BUSY MODE", C::fun, "bolt.horizontal", "Fake hacker feed"},
        {WidgetKind::glitch, "GLITCH FACE", C::fun, "face.dashed", "ASCII face that glitches in/out"},
        {WidgetKind::glitchpet, "GLITCH PET", C::fun, "hare",
         "Tiny ASCII critter (default RABBIT): CPU + idle moods, renameable"},
        {WidgetKind::cipherdrop, "CIPHER DROP", C::fun, "quote.bubble",
         "Rotating cypherpunk one-liners; tap to copy (offline)"},
        {WidgetKind::beatgrid, "BEAT GRID", C::fun, "metronome",
         "Step sequencer: BPM metronome + optional shared audio peak"},
        {WidgetKind::choombas, "CHOOMBAS ONLINE", C::fun, "person.3", "Fiction buddy list of demo decks (no network)"},
        {WidgetKind::call, "TRACE INCOMING", C::fun, "phone.arrow.down.left", "Fake 'trace incoming' alert"},
        {WidgetKind::wire, "NIGHT CITY WIRE", C::fun, "newspaper",
         "Headline ticker: your RSS/Atom feeds or offline lore"},
        {WidgetKind::cam, "ASCII CAM", C::fun, "camera", "Live camera as ASCII (off by default)"},
    };
    // This compares only the number of rows. Each row must name a different kind, since a repeated
    // one would keep the count right and leave another kind unchecked.
    ASSERT_EQ(std::size(cases), WidgetKind::allCases().size());
    for (const Case& c : cases) {
        const WidgetKind kind(c.kind);
        SCOPED_TRACE(kind.rawValue().toStdString());
        EXPECT_EQ(kind.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(kind.category(), c.category);
        EXPECT_EQ(kind.symbol(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(kind.blurb(), QString::fromUtf8(c.blurb));
    }
}

TEST(WidgetKind, CategoriesHoldConsecutiveRunsOfKinds)
{
    QSet<QString> titles;
    for (WidgetKind kind : WidgetKind::allCases()) {
        const int index = int(WidgetKind::Case(kind));
        // The borders follow from the order: 0 to 18 useful, 19 to 23 eye candy, 24 to 32 fun. A
        // new useful kind placed at the end of its run would move both borders up by one.
        const WidgetCategory expected = index < 19   ? WidgetCategory::useful
                                        : index < 24 ? WidgetCategory::eyeCandy
                                                     : WidgetCategory::fun;
        EXPECT_EQ(kind.category(), expected) << kind.rawValue().toStdString();
        titles.insert(kind.title());
    }
    // The set merges equal titles, so a size below the number of kinds means that two kinds share
    // one.
    EXPECT_EQ(titles.size(), WidgetKind::caseCount) << "titles name the kinds apart";
}

TEST(WidgetKind, AValueOutsideTheCasesReadsAsStats)
{
    // 200 is far beyond the last value, 32. The texts must come from the first kind, and the
    // settings looked up in the full rules must fall back the same way.
    const WidgetKind bogus(static_cast<WidgetKind::Case>(200));
    EXPECT_EQ(bogus.rawValue(), QStringLiteral("stats"));
    EXPECT_EQ(bogus.title(), QStringLiteral("SYS STATS"));
    const WidgetRules rules = allWidgetRules();
    EXPECT_EQ(rules.settings(bogus), rules.settings(WidgetKind::stats));
}

TEST(WidgetCategory, RawValuesTitlesAndOrder)
{
    struct Case {
        WidgetCategory::Case category;
        const char* raw;
        const char* title;
    };
    // The rows must follow the order of allCases(), because the loop pairs the two by index. The
    // raw value and the title differ only in capitals.
    const Case cases[] = {
        {WidgetCategory::useful, "Useful", "USEFUL"},
        {WidgetCategory::eyeCandy, "Eye Candy", "EYE CANDY"},
        {WidgetCategory::fun, "Fun", "FUN"},
    };
    ASSERT_EQ(std::size(cases), WidgetCategory::allCases().size());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        const WidgetCategory category = WidgetCategory::allCases()[index];
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(category.rawValue(), QString::fromUtf8(c.raw));
        EXPECT_EQ(category.id(), category.rawValue());
        EXPECT_EQ(category.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(WidgetCategory::fromRawValue(category.rawValue()), category);
    }
    // The code name, the upper-case title, a doubled inner blank and an outer blank are all
    // refused: only the exact raw value leads back to a category.
    for (const char* text : {"eyeCandy", "useful", "FUN", "Eye  Candy", " Fun", ""})
        EXPECT_EQ(WidgetCategory::fromRawValue(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(WidgetKindSearch, SelectsKindsByTitleBlurbCategoryAndRawValue)
{
    // 32 is the index of the last kind, so this bound has to grow with the catalogue.
    const QStringList all = kindsInRange(0, 32);
    struct Case {
        const char* query;
        QStringList expected;
    };
    // Capitals and outer blanks or tabs do not count, and an empty query selects everything. A hit
    // in one text is enough: "clock" finds stats through its blurb, "Clock + live CPU / memory",
    // and clocks through its title. "candy" and "fun" match a category and so bring in its whole
    // run. "beatgrid" needs the raw value, as the title has a blank in the middle.
    const Case cases[] = {
        {"", all},
        {"   ", all},
        {" \t ", all},
        {"candy", {"matrix", "hex", "radar", "globe", "audio"}},
        {"useful", kindsInRange(0, 18)},
        {"fun", kindsInRange(24, 32)},
        {"  FUN\t", kindsInRange(24, 32)},
        // The symbol of stats is "cpu" too, but symbols are never searched.
        {"cpu", {"stats", "procs", "sshstats", "glitchpet"}},
        {"ssh", {"sshstats"}},
        {"clock", {"stats", "clocks"}},
        // Through the raw value only: no title or blurb says "nowplaying".
        {"nowplaying", {"nowplaying"}},
        {"beatgrid", {"beatgrid"}},
        {"keyring", {"grok", "irc"}},
        {"globe.americas", {}},
        {"square.grid", {}},
        {"no such widget", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(matching(QString::fromUtf8(c.query)), c.expected);
    }
}

TEST(WidgetKindSearch, LineBreaksAreNotTrimmed)
{
    // Unlike blanks and tabs, a line break stays part of the query, and no searched text holds
    // one. If it were trimmed, the first query would select every kind and the second would find
    // sshstats.
    EXPECT_TRUE(matching(QStringLiteral("\n")).isEmpty());
    EXPECT_TRUE(matching(QStringLiteral("ssh\n")).isEmpty());
}
