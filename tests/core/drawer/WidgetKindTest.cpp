#include "core/drawer/WidgetKind.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(WidgetKind kind, std::ostream* os)
{
    *os << kind.rawValue().toStdString();
}

TEST(WidgetKind, RawValuesAreTheCaseNamesInOrder)
{
    const QStringList expected{"stats",    "clocks",   "nowplaying", "weather",   "ping",   "pulse",     "ports",
                               "git",      "procs",    "docker",     "clipboard", "cert",   "netmap",    "sshstats",
                               "logtail",  "thermal",  "ledger",     "grok",      "irc",    "matrix",    "hex",
                               "radar",    "globe",    "audio",      "busy",      "glitch", "glitchpet", "cipherdrop",
                               "beatgrid", "choombas", "call",       "wire",      "cam"};
    ASSERT_EQ(WidgetKind::allCases().size(), std::size_t(expected.size()));
    for (std::size_t index = 0; index < WidgetKind::allCases().size(); ++index) {
        const WidgetKind kind = WidgetKind::allCases()[index];
        SCOPED_TRACE(expected[qsizetype(index)].toStdString());
        EXPECT_EQ(int(WidgetKind::Case(kind)), int(index));
        EXPECT_EQ(kind.rawValue(), expected[qsizetype(index)]);
        EXPECT_EQ(kind.id(), kind.rawValue());
        EXPECT_EQ(WidgetKind::fromRawValue(expected[qsizetype(index)]), kind);
    }
    EXPECT_EQ(WidgetKind(WidgetKind::ledger).rawValue(), QStringLiteral("ledger"));
}

TEST(WidgetKind, FromRawValueIsExact)
{
    for (const char* text : {"", "Stats", "STATS", " stats", "stats ", "stat", "now-playing", "widget", "ssh stats"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(WidgetKind::fromRawValue(QString::fromUtf8(text)), std::nullopt);
    }
}
