/*
 * Checks the application's table of widget kinds: which ids it holds and in what order, the texts
 * each kind carries, how categories group the kinds and which kinds a search query selects. The
 * helpers turn kinds into raw id strings, so that expected and actual lists compare as plain text
 * in table order. Exact texts and positions are pinned for the kinds named here, while the loops
 * over allWidgetKinds() state rules that an added kind must meet as well.
 */
#include "core/widgetkit/WidgetKind.h"

#include "../drawer/DrawerPrinters.h"
#include "support/AllWidgetKinds.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The kinds these tests name, in table order. A kind added later is none of them, so each answer below
// holds whatever kind is added.
const QStringList& namedKinds()
{
    // The order counts: the first test walks this list and expects rising table positions, so an
    // id added here belongs where its row sits in the table.
    static const QStringList kinds{
        "stats",      "clocks",    "nowplaying", "weather", "ping",     "pulse",   "ports",   "git",    "procs",
        "docker",     "clipboard", "cert",       "netmap",  "sshstats", "logtail", "thermal", "ledger", "grok",
        "irc",        "matrix",    "hex",        "radar",   "globe",    "audio",   "busy",    "glitch", "glitchpet",
        "cipherdrop", "beatgrid",  "choombas",   "call",    "wire",     "cam"};
    return kinds;
}

// `ids` without the kinds the tests do not name.
QStringList named(const QStringList& ids)
{
    // Keeps the order of `ids` and any repeats. The search test passes both the found and the
    // expected list through here, so an added kind that happens to fit a query cannot upset the
    // comparison.
    QStringList kept;
    for (const QString& id : ids)
        if (namedKinds().contains(id))
            kept << id;
    return kept;
}

// Converts one to one, without sorting or dropping repeats, so the order of `kinds` survives into
// the compared list.
QStringList rawValuesOf(const QList<WidgetKind>& kinds)
{
    QStringList raw;
    for (WidgetKind kind : kinds)
        raw << kind.rawValue();
    return raw;
}

// Asks one kind at a time whether it fits the query, so the result comes in table order and not by
// how well a kind fits. A query that fits nothing gives an empty list.
QStringList matching(const QString& query)
{
    QList<WidgetKind> found;
    for (WidgetKind kind : allWidgetKinds())
        if (kindRules(kind).matches(query))
            found << kind;
    return rawValuesOf(found);
}

// The table's kinds of a category, in table order; all of them without one.
QStringList kindsOf(std::optional<WidgetCategory> category = std::nullopt)
{
    // Without a category the condition is true before `*category` is reached, so the empty
    // optional is not read.
    QList<WidgetKind> kinds;
    for (const WidgetKind& kind : allWidgetKinds())
        if (!category || kindRules(kind).category() == *category)
            kinds << kind;
    return rawValuesOf(kinds);
}

} // namespace

TEST(WidgetKind, RawValuesAreTheCaseNamesInOrder)
{
    // These come in this order; a kind added to the table may sit anywhere among them.
    qsizetype after = -1;
    // Starting from -1 lets the first id sit at index 0. indexOf() gives -1 for an id that is not
    // in the table, and that can never exceed `after`, so one strict comparison catches both a
    // missing id and a wrong order. With stats at 0, clocks has to be found at 1 or later.
    for (const QString& id : namedKinds()) {
        SCOPED_TRACE(id.toStdString());
        const qsizetype index = allWidgetKinds().indexOf(WidgetKind(id));
        ASSERT_GT(index, after) << "missing or out of order";
        after = index;
    }
    // Unlike the list above, this loop visits the whole table, added kinds included. The raw value
    // must lead back to the same kind through find(), and the row found for a kind must carry that
    // kind.
    for (const WidgetKind& kind : allWidgetKinds()) {
        SCOPED_TRACE(kind.rawValue().toStdString());
        EXPECT_EQ(kind.id(), kind.rawValue());
        EXPECT_EQ(allWidgetRules().find(kind.rawValue()), kind);
        EXPECT_EQ(kindRules(kind).kind, kind);
    }
}

TEST(WidgetKind, FromRawValueIsExact)
{
    // Near misses of real ids: other case, padding, a cut-off id, an extra hyphen or space. find()
    // must neither trim nor fold case, and it must report no match where kindRules() would fall
    // back to stats.
    for (const char* text : {"", "Stats", "STATS", " stats", "stats ", "stat", "now-playing", "widget", "ssh stats"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(allWidgetRules().find(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(WidgetKind, TextsOfEveryKind)
{
    using C = WidgetCategory;
    // One expected row of texts, held as UTF-8 and converted before comparing. `C::Case` is the
    // enumeration inside WidgetCategory, not this struct.
    struct Case {
        WidgetKind kind;
        const char* title;
        C::Case category;
        const char* symbol;
        const char* blurb;
    };
    // The texts are pinned letter for letter, so rewording one in the table needs the same change
    // here. Titles and blurbs also feed the search test, where a new word in a blurb can change
    // which kinds a query finds.
    const Case cases[] = {
        {WidgetKind(u"stats"), "SYS STATS", C::useful, "cpu", "Clock + live CPU / memory"},
        {WidgetKind(u"clocks"), "WORLD CLOCKS", C::useful, "globe.americas", "Denver, Tokyo, London, Night City"},
        {WidgetKind(u"nowplaying"), "NOW PLAYING", C::useful, "music.note",
         "Music player / Spotify controls + ASCII art"},
        {WidgetKind(u"weather"), "NEON WEATHER", C::useful, "cloud.sun", "Open-Meteo forecast, ASCII icons"},
        {WidgetKind(u"ping"), "PING GRID", C::useful, "square.grid.3x3.fill", "Ping hosts: green/red tiles + RTT"},
        {WidgetKind(u"pulse"), "PULSE", C::useful, "waveform.path.ecg", "Pinned hosts: live latency, loss, up/down"},
        {WidgetKind(u"ports"), "PORT WATCH", C::useful, "network", "Local listening TCP ports (lsof)"},
        {WidgetKind(u"git"), "GIT PULSE", C::useful, "arrow.triangle.branch",
         "Branch, dirty files, commits for shell cwd"},
        {WidgetKind(u"procs"), "PROCESSES", C::useful, "list.number", "Top CPU processes"},
        {WidgetKind(u"docker"), "DOCKER", C::useful, "shippingbox", "Running containers (if Docker present)"},
        {WidgetKind(u"clipboard"), "CLIPBOARD", C::useful, "doc.on.clipboard", "Recent copies (memory only)"},
        {WidgetKind(u"cert"), "CERT EXPIRY", C::useful, "lock.shield", "TLS certificate days remaining"},
        {WidgetKind(u"netmap"), "NETWORK MAP", C::useful, "point.3.connected.trianglepath.dotted",
         "Topolyx project or local ARP"},
        {WidgetKind(u"sshstats"), "LIVE SSH STATS", C::useful, "chart.xyaxis.line",
         "Remote CPU/mem/load/disk over SSH"},
        {WidgetKind(u"logtail"), "LOG TAIL", C::useful, "text.alignleft", "Remote tail -F with error highlighting"},
        {WidgetKind(u"thermal"), "THERMAL & POWER", C::useful, "thermometer.medium",
         "Thermal pressure, battery, watts, power-saver profile"},
        {WidgetKind(u"ledger"), "COMMAND LEDGER", C::useful, "list.bullet.rectangle",
         "Last 20 commands: exit, time, slowest (secrets redacted)"},
        {WidgetKind(u"grok"), "GROK BOT", C::useful, "bubble.left.and.text.bubble.right",
         "Chat with Grok (xAI key in keyring)"},
        {WidgetKind(u"irc"), "IRC", C::useful, "antenna.radiowaves.left.and.right",
         "TLS IRC: one network, few channels, keyring pass"},
        {WidgetKind(u"matrix"), "MATRIX RAIN", C::eyeCandy, "chevron.left.forwardslash.chevron.right",
         "Falling code rain"},
        {WidgetKind(u"hex"), "HEX STREAM", C::eyeCandy, "number", "Scrolling memory hex dump"},
        {WidgetKind(u"radar"), "RADAR SWEEP", C::eyeCandy, "dot.radiowaves.left.and.right",
         "Rotating sweep with contacts"},
        {WidgetKind(u"globe"), "GLOBE TRACE", C::eyeCandy, "globe", "Spinning ASCII earth with traces"},
        {WidgetKind(u"audio"), "AUDIO VISUALIZER", C::eyeCandy, "waveform", "Mic level bars, or demo mode"},
        {WidgetKind(u"busy"), "BUSY MODE", C::fun, "bolt.horizontal", "Fake hacker feed"},
        {WidgetKind(u"glitch"), "GLITCH FACE", C::fun, "face.dashed", "ASCII face that glitches in/out"},
        {WidgetKind(u"glitchpet"), "GLITCH PET", C::fun, "hare",
         "Tiny ASCII critter (default RABBIT): CPU + idle moods, renameable"},
        {WidgetKind(u"cipherdrop"), "CIPHER DROP", C::fun, "quote.bubble",
         "Rotating cypherpunk one-liners; tap to copy (offline)"},
        {WidgetKind(u"beatgrid"), "BEAT GRID", C::fun, "metronome",
         "Step sequencer: BPM metronome + optional shared audio peak"},
        {WidgetKind(u"choombas"), "CHOOMBAS ONLINE", C::fun, "person.3",
         "Fiction buddy list of demo decks (no network)"},
        {WidgetKind(u"call"), "TRACE INCOMING", C::fun, "phone.arrow.down.left", "Fake 'trace incoming' alert"},
        {WidgetKind(u"wire"), "NIGHT CITY WIRE", C::fun, "newspaper",
         "Headline ticker: your RSS/Atom feeds or offline lore"},
        {WidgetKind(u"cam"), "ASCII CAM", C::fun, "camera", "Live camera as ASCII (off by default)"},
    };
    for (const Case& c : cases) {
        // Has to come before kindRules(), which answers with the stats row for a kind outside the
        // table. A missing kind would otherwise show up as a row of wrong texts.
        ASSERT_TRUE(allWidgetKinds().contains(c.kind)) << c.kind.rawValue().toStdString();
        const WidgetKindRules& kind = kindRules(c.kind);
        SCOPED_TRACE(c.kind.rawValue().toStdString());
        EXPECT_EQ(kind.kind, c.kind);
        // A row stores `info.id` separately from its `kind`, so the two have to be held equal by a
        // check.
        EXPECT_EQ(kind.info.id, c.kind.id());
        EXPECT_EQ(kind.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(kind.category(), c.category);
        EXPECT_EQ(kind.symbol(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(kind.blurb(), QString::fromUtf8(c.blurb));
    }
}

TEST(WidgetKind, CategoriesHoldConsecutiveRunsOfKinds)
{
    // Useful kinds first, then eye candy, then fun: a category's place never goes back along the table.
    QSet<QString> titles;
    // The furthest category reached so far, as an index into allCases(): 0 for useful, 1 for eye
    // candy, 2 for fun.
    qsizetype place = 0;
    for (const WidgetKind& each : allWidgetKinds()) {
        const WidgetKindRules& kind = kindRules(each);
        const auto& categories = WidgetCategory::allCases();
        // Once matrix has moved `place` to 1, a useful kind further down would give 0 here and
        // fail.
        const qsizetype at = std::find(categories.begin(), categories.end(), kind.category()) - categories.begin();
        EXPECT_GE(at, place) << kind.kind.rawValue().toStdString() << " parts a run of its category";
        // Taking the maximum keeps one misplaced kind from lowering the bar for the kinds after
        // it.
        place = std::max(place, at);
        titles.insert(kind.title());
    }
    // The check of runs would also pass for a category that has no kinds, so that case is tested
    // separately.
    for (const WidgetCategory& category : WidgetCategory::allCases())
        EXPECT_FALSE(kindsOf(category).isEmpty()) << category.rawValue().toStdString();
    // A set drops repeats, so two kinds sharing a title would leave it smaller than the table.
    EXPECT_EQ(titles.size(), int(allWidgetKinds().size())) << "titles name the kinds apart";
}

TEST(WidgetKind, AValueOutsideTheListReadsAsStats)
{
    // A kind can be built from unknown text; the fallback to stats comes when its rules are looked
    // up.
    const WidgetKind bogus(u"bogus");
    EXPECT_EQ(WidgetKind().rawValue(), QStringLiteral("stats"));
    EXPECT_EQ(kindRules(bogus).kind, WidgetKind(u"stats"));
    EXPECT_EQ(kindRules(bogus).title(), QStringLiteral("SYS STATS"));
    const WidgetRules rules = allWidgetRules();
    // Compares the whole list of settings, so the fallback is shown to cover the form as well as
    // the title.
    EXPECT_EQ(rules.settings(bogus), rules.settings(WidgetKind(u"stats")));
}

TEST(WidgetCategory, RawValuesTitlesAndOrder)
{
    struct Case {
        WidgetCategory::Case category;
        const char* raw;
        const char* title;
    };
    const Case cases[] = {
        {WidgetCategory::useful, "Useful", "USEFUL"},
        {WidgetCategory::eyeCandy, "Eye Candy", "EYE CANDY"},
        {WidgetCategory::fun, "Fun", "FUN"},
    };
    // The loop indexes allCases() by the position in `cases`, so the sizes must agree first. A
    // fourth category stops the test here until it gets a row.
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
    // The raw value is neither the enumerator's name ("eyeCandy", "useful") nor the title ("FUN"),
    // and it is read back without trimming or case folding.
    for (const char* text : {"eyeCandy", "useful", "FUN", "Eye  Candy", " Fun", ""})
        EXPECT_EQ(WidgetCategory::fromRawValue(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(WidgetKindSearch, SelectsKindsByTitleBlurbCategoryAndRawValue)
{
    const QStringList all = kindsOf();
    struct Case {
        const char* query;
        QStringList expected;
    };
    // Spaces and tabs around a query are dropped, and case is ignored. "cpu" finds stats by "Clock
    // + live CPU / memory", procs by "Top CPU processes", sshstats by "Remote CPU/mem/load/disk
    // over SSH" and glitchpet by "CPU + idle moods". The two dotted queries come from the symbols
    // of clocks and ping, so they must find nothing.
    const Case cases[] = {
        {"", all},
        {"   ", all},
        {" \t ", all},
        {"candy", kindsOf(WidgetCategory::eyeCandy)},
        {"useful", kindsOf(WidgetCategory::useful)},
        {"fun", kindsOf(WidgetCategory::fun)},
        {"  FUN\t", kindsOf(WidgetCategory::fun)},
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
        // The lists are compared in order, so each expected list has to be written in table order,
        // as matching() returns it.
        EXPECT_EQ(named(matching(QString::fromUtf8(c.query))), named(c.expected));
    }
}

TEST(WidgetKindSearch, LineBreaksAreNotTrimmed)
{
    // A lone line break must not turn into the blank query that selects all kinds, and "ssh\n"
    // keeps its break and so fits no text. QString::trimmed() strips line breaks too, so trimming
    // the query with it would fail both checks.
    EXPECT_TRUE(matching(QStringLiteral("\n")).isEmpty());
    EXPECT_TRUE(matching(QStringLiteral("ssh\n")).isEmpty());
}
