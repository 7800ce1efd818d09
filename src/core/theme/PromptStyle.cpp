/*
 * Maps prompt styles to and from text through one table, kRows, which is indexed by the enum
 * value. Raw values and titles are read from a style's row, stored raw values are searched row by
 * row, and typed names go through a hash built from the same rows. A separate list picks the style
 * for a theme id. The containers handed out by reference are function-local statics, built on
 * first use and unchanged afterwards.
 */
#include "core/theme/PromptStyle.h"

#include <QHash>
#include <QStringList>

namespace {

// The texts are pointers to literals, so the table can be constexpr and a QString is made only on
// demand. The raw value is repeated among the names because nameTable() reads nothing else; left
// out there, parse() would refuse it.
struct Row {
    PromptStyle::Case style;
    const char16_t* raw;
    const char16_t* title;
    std::array<const char16_t*, 4> names; // the names parse() accepts; unused slots are null
};

// One row per style, in declaration order; parse() searches the rows in this order.
constexpr std::array<Row, PromptStyle::caseCount> kRows{{
    {PromptStyle::builtin, u"builtin", u"Neon Basic", {u"builtin", u"built-in"}},
    {PromptStyle::a, u"a", u"A \u00B7 Neural Link", {u"a", u"neural", u"neural-link"}},
    {PromptStyle::b, u"b", u"B \u00B7 Glitch", {u"b", u"glitch"}},
    {PromptStyle::c, u"c", u"C \u00B7 Corp Terminal", {u"c", u"corp", u"corp-terminal"}},
    {PromptStyle::d, u"d", u"D \u00B7 Minimal Neon", {u"d", u"minimal", u"minimal-neon"}},
    {PromptStyle::e, u"e", u"E \u00B7 Netrunner Deck", {u"e", u"netrunner", u"netrunner-deck"}},
    {PromptStyle::f, u"f", u"F \u00B7 Router CLI", {u"f", u"router", u"router-cli"}},
    {PromptStyle::g, u"g", u"G \u00B7 Mainframe 3270", {u"g", u"mainframe", u"mainframe-3270", u"3270"}},
    {PromptStyle::h, u"h", u"H \u00B7 Signal Bars", {u"h", u"signal", u"signal-bars"}},
    {PromptStyle::i, u"i", u"I \u00B7 Kanji Rain", {u"i", u"kanji", u"kanji-rain"}},
    {PromptStyle::j, u"j", u"J \u00B7 Hazard Mode", {u"j", u"hazard", u"hazard-mode"}},
    {PromptStyle::k, u"k", u"K \u00B7 Holo Card", {u"k", u"holo", u"holo-card"}},
    {PromptStyle::l, u"l", u"L \u00B7 Twin Rail", {u"l", u"twin", u"twin-rail"}},
    {PromptStyle::m, u"m", u"M \u00B7 Uplink HUD", {u"m", u"uplink", u"uplink-hud"}},
    {PromptStyle::n, u"n", u"N \u00B7 Exit Siren", {u"n", u"siren", u"exit-siren"}},
    {PromptStyle::o, u"o", u"O \u00B7 Packet Hop", {u"o", u"packet", u"packet-hop"}},
    {PromptStyle::p, u"p", u"P \u00B7 Chrono Strip", {u"p", u"chrono", u"chrono-strip"}},
    {PromptStyle::q, u"q", u"Q \u00B7 Black Box", {u"q", u"blackbox", u"black-box"}},
    {PromptStyle::r, u"r", u"R \u00B7 Datastream Tags", {u"r", u"datastream", u"datastream-tags", u"tags"}},
    {PromptStyle::s, u"s", u"S \u00B7 Synth Banner", {u"s", u"synth", u"synth-banner"}},
}};

const Row& rowOf(PromptStyle style)
{
    // The enum value is the index, so the rows must stay in the order of Case: c has the value 3
    // and sits in the fourth row. A misplaced row would give a style another one's raw value and
    // title.
    return kRows[static_cast<std::size_t>(PromptStyle::Case(style))];
}

// Name to style over every accepted name. The names are unique across rows, so a map answers the same
// as a search in row order would.
const QHash<QString, PromptStyle>& nameTable()
{
    // insert() replaces an existing key, so a name given to two rows would go to the later row,
    // while a search in row order finds the earlier one. Keep the names unique when adding
    // aliases.
    static const QHash<QString, PromptStyle> table = [] {
        QHash<QString, PromptStyle> t;
        for (const Row& row : kRows)
            for (const char16_t* name : row.names)
                if (name)
                    t.insert(QString::fromUtf16(name), row.style);
        return t;
    }();
    return table;
}

} // namespace

QString PromptStyle::rawValue() const
{
    return QString::fromUtf16(rowOf(*this).raw);
}

QString PromptStyle::title() const
{
    return QString::fromUtf16(rowOf(*this).title);
}

std::optional<PromptStyle> PromptStyle::fromRawValue(QStringView raw)
{
    for (const Row& row : kRows)
        if (raw == QStringView(row.raw))
            return row.style;
    return std::nullopt;
}

const std::array<PromptStyle, PromptStyle::caseCount>& PromptStyle::allCases()
{
    static const std::array<PromptStyle, caseCount> cases = [] {
        std::array<PromptStyle, caseCount> all{};
        for (std::size_t index = 0; index < kRows.size(); ++index)
            all[index] = kRows[index].style;
        return all;
    }();
    return cases;
}

const QSet<QString>& PromptStyle::acceptedNames()
{
    static const QSet<QString> names = [] {
        // Held in a variable so that begin() and end() belong to the same list; calling keys()
        // twice would pair iterators of two temporaries.
        const QStringList keys = nameTable().keys();
        return QSet<QString>(keys.begin(), keys.end());
    }();
    return names;
}

std::optional<PromptStyle> PromptStyle::parse(const QString& name)
{
    // Only the typed name is lower-cased, so the names in kRows must be lower case already.
    // "Neural-Link" gives a, while "a" with a space before it gives nothing.
    const auto found = nameTable().constFind(name.toLower());
    if (found == nameTable().constEnd())
        return std::nullopt;
    return *found;
}

PromptStyle PromptStyle::defaultStyle(QStringView themeId)
{
    struct Pick {
        const char16_t* theme;
        Case style;
    };
    // Ids are compared exactly, and one that is not listed, the empty id included, gets a.
    // ThemeCodec::build() passes the finished slug, so entries here have to be written in slug
    // form.
    static constexpr Pick picks[] = {
        {u"matrix", b},           {u"toxic", b},
        {u"neon-noir", b},        {u"biohazard", b},
        {u"static", b},           {u"gene-splice", b},
        {u"amber-phosphor", b},   {u"bbs-2400", b},
        {u"dead-pixel", b},       {u"carrier-lost", b},
        {u"red-alert", c},        {u"chrome-samurai", c},
        {u"kuro-gold", c},        {u"arasaka", c},
        {u"militech-steel", c},   {u"compliance-floor", c},
        {u"payphone-phreak", c},  {u"rust-belt-badlands", c},
        {u"blade-runner", d},     {u"ghost-shell", d},
        {u"ice-breaker", d},      {u"holo-glass", d},
        {u"deep-net", d},         {u"tron-grid", d},
        {u"afterhours-ramen", d}, {u"monorail-midnight", d},
        {u"clean-room-7", d},     {u"floppy-underground", d},
        {u"coolant-leak", d},
    };
    for (const Pick& pick : picks)
        if (themeId == QStringView(pick.theme))
            return pick.style;
    return a;
}

size_t qHash(PromptStyle style, size_t seed)
{
    // The argument is a QString, so this calls Qt's overload and not itself.
    return qHash(style.rawValue(), seed);
}
