/*
 * Holds the fixed texts and category of every widget kind in one table and answers all lookups
 * from it. The accessors go from case to row through textsOf(), while fromRawValue() and
 * allCases() go the other way and cast a row's position back to a case. Row order therefore has to
 * match the order of the cases. matches() builds on the accessors to filter kinds by a typed
 * query.
 */
#include "core/widgetkit/WidgetKind.h"

#include "core/widgetkit/WidgetConfig.h"

namespace {

// One row of the table. The array's size is fixed by caseCount, so a row too many does not
// compile, but a row too few does: the last entry would then have null texts and the category
// useful.
struct KindTexts {
    // Has to be unique, since fromRawValue() returns the first row that fits. After a change here,
    // the old text no longer resolves to the kind.
    const char16_t* rawValue;
    const char16_t* title;
    WidgetCategory::Case category;
    const char16_t* symbol;
    // Also searched by matches(), so its wording decides which queries find the kind: "lsof" finds
    // ports through this text alone.
    const char16_t* blurb;
};

using C = WidgetCategory;

// Indexed by case.
constexpr std::array<KindTexts, WidgetKind::caseCount> kTexts{{
    {u"stats", u"SYS STATS", C::useful, u"cpu", u"Clock + live CPU / memory"},
    {u"clocks", u"WORLD CLOCKS", C::useful, u"globe.americas", u"Denver, Tokyo, London, Night City"},
    {u"nowplaying", u"NOW PLAYING", C::useful, u"music.note", u"Music player / Spotify controls + ASCII art"},
    {u"weather", u"NEON WEATHER", C::useful, u"cloud.sun", u"Open-Meteo forecast, ASCII icons"},
    {u"ping", u"PING GRID", C::useful, u"square.grid.3x3.fill", u"Ping hosts: green/red tiles + RTT"},
    {u"pulse", u"PULSE", C::useful, u"waveform.path.ecg", u"Pinned hosts: live latency, loss, up/down"},
    {u"ports", u"PORT WATCH", C::useful, u"network", u"Local listening TCP ports (lsof)"},
    {u"git", u"GIT PULSE", C::useful, u"arrow.triangle.branch", u"Branch, dirty files, commits for shell cwd"},
    {u"procs", u"PROCESSES", C::useful, u"list.number", u"Top CPU processes"},
    {u"docker", u"DOCKER", C::useful, u"shippingbox", u"Running containers (if Docker present)"},
    {u"clipboard", u"CLIPBOARD", C::useful, u"doc.on.clipboard", u"Recent copies (memory only)"},
    {u"cert", u"CERT EXPIRY", C::useful, u"lock.shield", u"TLS certificate days remaining"},
    {u"netmap", u"NETWORK MAP", C::useful, u"point.3.connected.trianglepath.dotted", u"Topolyx project or local ARP"},
    {u"sshstats", u"LIVE SSH STATS", C::useful, u"chart.xyaxis.line", u"Remote CPU/mem/load/disk over SSH"},
    {u"logtail", u"LOG TAIL", C::useful, u"text.alignleft", u"Remote tail -F with error highlighting"},
    {u"thermal", u"THERMAL & POWER", C::useful, u"thermometer.medium",
     u"Thermal pressure, battery, watts, power-saver profile"},
    {u"ledger", u"COMMAND LEDGER", C::useful, u"list.bullet.rectangle",
     u"Last 20 commands: exit, time, slowest (secrets redacted)"},
    {u"grok", u"GROK BOT", C::useful, u"bubble.left.and.text.bubble.right", u"Chat with Grok (xAI key in keyring)"},
    {u"irc", u"IRC", C::useful, u"antenna.radiowaves.left.and.right",
     u"TLS IRC: one network, few channels, keyring pass"},
    {u"matrix", u"MATRIX RAIN", C::eyeCandy, u"chevron.left.forwardslash.chevron.right", u"Falling code rain"},
    {u"hex", u"HEX STREAM", C::eyeCandy, u"number", u"Scrolling memory hex dump"},
    {u"radar", u"RADAR SWEEP", C::eyeCandy, u"dot.radiowaves.left.and.right", u"Rotating sweep with contacts"},
    {u"globe", u"GLOBE TRACE", C::eyeCandy, u"globe", u"Spinning ASCII earth with traces"},
    {u"audio", u"AUDIO VISUALIZER", C::eyeCandy, u"waveform", u"Mic level bars, or demo mode"},
    {u"busy", u"BUSY MODE", C::fun, u"bolt.horizontal", u"Fake hacker feed"},
    {u"glitch", u"GLITCH FACE", C::fun, u"face.dashed", u"ASCII face that glitches in/out"},
    {u"glitchpet", u"GLITCH PET", C::fun, u"hare",
     u"Tiny ASCII critter (default RABBIT): CPU + idle moods, renameable"},
    {u"cipherdrop", u"CIPHER DROP", C::fun, u"quote.bubble", u"Rotating cypherpunk one-liners; tap to copy (offline)"},
    {u"beatgrid", u"BEAT GRID", C::fun, u"metronome", u"Step sequencer: BPM metronome + optional shared audio peak"},
    {u"choombas", u"CHOOMBAS ONLINE", C::fun, u"person.3", u"Fiction buddy list of demo decks (no network)"},
    {u"call", u"TRACE INCOMING", C::fun, u"phone.arrow.down.left", u"Fake 'trace incoming' alert"},
    {u"wire", u"NIGHT CITY WIRE", C::fun, u"newspaper", u"Headline ticker: your RSS/Atom feeds or offline lore"},
    {u"cam", u"ASCII CAM", C::fun, u"camera", u"Live camera as ASCII (off by default)"},
}};

// A value outside the cases (only a bad cast can make one) reads as stats.
const KindTexts& textsOf(WidgetKind::Case kind)
{
    // The index is unsigned, so the one upper bound test below covers every value outside the
    // table.
    const auto index = static_cast<std::size_t>(kind);
    return kTexts[index < kTexts.size() ? index : 0];
}

} // namespace

QString WidgetKind::rawValue() const
{
    // The table holds pointers to literals; each call builds a new string from them.
    return QString::fromUtf16(textsOf(m_case).rawValue);
}

QString WidgetKind::title() const
{
    return QString::fromUtf16(textsOf(m_case).title);
}

WidgetCategory WidgetKind::category() const
{
    // The stored Case becomes a WidgetCategory through that class's implicit constructor.
    return textsOf(m_case).category;
}

QString WidgetKind::symbol() const
{
    return QString::fromUtf16(textsOf(m_case).symbol);
}

QString WidgetKind::blurb() const
{
    return QString::fromUtf16(textsOf(m_case).blurb);
}

bool WidgetKind::matches(const QString& query) const
{
    // A blank query matches every kind, so an empty search box filters nothing out.
    const QString needle = trimmedBlanks(query);
    if (needle.isEmpty())
        return true;
    // Each text is searched on its own and the query must appear in it as one run: "code rain"
    // finds matrix, "rain matrix" does not. The category lets "candy" find matrix, and the raw
    // value lets "nowplaying" find the kind whose title has a space there.
    for (const QString& haystack : {title(), blurb(), category().rawValue(), rawValue()})
        if (haystack.contains(needle, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<WidgetKind> WidgetKind::fromRawValue(QStringView raw)
{
    // The comparison is exact, so "git" at position 7 gives the case with value 7, while "Git" or
    // the title "GIT PULSE" gives none.
    for (std::size_t index = 0; index < kTexts.size(); ++index)
        if (raw == QStringView(kTexts[index].rawValue))
            return WidgetKind(static_cast<Case>(index));
    return std::nullopt;
}

const std::array<WidgetKind, WidgetKind::caseCount>& WidgetKind::allCases()
{
    // Filled once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference. Counting up to caseCount avoids a second list of kinds to keep in step with
    // the table.
    static const std::array<WidgetKind, caseCount> cases = [] {
        std::array<WidgetKind, caseCount> all{};
        for (std::size_t index = 0; index < all.size(); ++index)
            all[index] = static_cast<Case>(index);
        return all;
    }();
    return cases;
}
