/*
 * Checks the path from the 12 or 24 hour choice to the finished clock text. The widget's choice or
 * the application setting picks the hour style, the style picks a pattern in Unicode letters, and
 * a formatter for that pattern and zone produces the string. Formatters are kept in a cache shared
 * by all callers, so the tests that go through it use a fixture that empties it.
 */
#include "core/drawer/ClockStyle.h"

#include "DrawerPrinters.h"
#include "platform/Defaults.h"

#include <QLocale>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// In May Berlin is two hours ahead of UTC, so its 15:15 is 13:15 UTC: 22:15 in Tokyo and 07:15 in
// Denver.
QDateTime quarterPastThree(const char* zone)
{
    return QDateTime(QDate(2024, 5, 1), QTime(15, 15, 0), QTimeZone(zone));
}

// The cache outlives a single test. Clearing it before makes the entry counts start at zero, and
// clearing it after leaves nothing for the next test.
struct ClockStyleCache : ::testing::Test {
    void SetUp() override { ClockStyle::clearFormatterCache(); }
    void TearDown() override { ClockStyle::clearFormatterCache(); }
};

} // namespace

TEST(ClockStyle, TheSettingIsOffUntilWritten)
{
    // The settings live in a temporary directory, so the test starts without a stored value and
    // leaves no file behind.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    EXPECT_EQ(ClockStyle::key, QStringLiteral("clock24"));
    EXPECT_FALSE(ClockStyle::is24h(defaults));
    defaults.set(ClockStyle::key, true);
    EXPECT_TRUE(ClockStyle::is24h(defaults));
    defaults.set(ClockStyle::key, QStringLiteral("yes"));
    EXPECT_FALSE(ClockStyle::is24h(defaults)) << "a value of the wrong type reads as unset";
}

TEST(ClockStyle, WidgetChoiceOverridesTheApplicationExactly)
{
    struct Case {
        const char* choice;
        bool app;
        bool expected;
    };
    // Only the exact texts "24h" and "12h" decide by themselves. Everything else here, including
    // "24H" and " 24h", follows the application; "24H" appears with both application values to
    // show that.
    const Case cases[] = {
        {"24h", false, true}, {"12h", true, false},  {"24H", false, false}, {"24H", true, true},
        {"app", true, true},  {"app", false, false}, {"", true, true},      {" 24h", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockStyle::use24(QString::fromUtf8(c.choice), c.app), c.expected) << c.choice << " app " << c.app;
}

TEST(ClockStyle, Patterns)
{
    // The first argument asks for 24 hours, the second for seconds. The "a" is the Unicode letter
    // for the AM/PM marker and is translated before Qt sees it.
    EXPECT_EQ(ClockStyle::pattern(true, true), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(ClockStyle::pattern(true, false), QStringLiteral("HH:mm"));
    EXPECT_EQ(ClockStyle::pattern(false, true), QStringLiteral("h:mm:ss a"));
    EXPECT_EQ(ClockStyle::pattern(false, false), QStringLiteral("h:mm a"));
}

TEST_F(ClockStyleCache, FormatsInTheZoneWithLatinAmPm)
{
    struct Case {
        QDateTime date;
        bool h24;
        bool seconds;
        const char* zone;
        const char* expected;
    };
    // The hour after midnight is the edge case: 00:07:09 reads as 12:07:09 AM on the 12 hour
    // clock.
    const Case cases[] = {
        {quarterPastThree("Europe/Berlin"), false, true, "Europe/Berlin", "3:15:00 PM"},
        {quarterPastThree("Europe/Berlin"), true, true, "Europe/Berlin", "15:15:00"},
        {quarterPastThree("Europe/Berlin"), false, false, "Europe/Berlin", "3:15 PM"},
        {quarterPastThree("Europe/Berlin"), true, false, "Europe/Berlin", "15:15"},
        // The same instant shown in another zone.
        {quarterPastThree("Europe/Berlin"), false, true, "Asia/Tokyo", "10:15:00 PM"},
        {quarterPastThree("Europe/Berlin"), true, false, "America/Denver", "07:15"},
        {QDateTime(QDate(2024, 5, 1), QTime(21, 5, 0), QTimeZone("UTC")), false, false, "UTC", "9:05 PM"},
        {QDateTime(QDate(2024, 5, 1), QTime(0, 7, 9), QTimeZone("UTC")), false, true, "UTC", "12:07:09 AM"},
        {QDateTime(QDate(2024, 5, 1), QTime(0, 7, 9), QTimeZone("UTC")), true, true, "UTC", "00:07:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ClockStyle::string(c.date, c.h24, c.seconds, QTimeZone(c.zone)), QString::fromUtf8(c.expected));
    }
}

TEST_F(ClockStyleCache, TheUsersRegionDoesNotChangeTheMarkers)
{
    // A default-constructed QLocale copies the current default, so it has to be taken before the
    // default is replaced.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = ClockStyle::string(quarterPastThree("Europe/Berlin"), false, true, QTimeZone("Europe/Berlin"));
    // The default locale belongs to the whole process, so it is put back before the check.
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QStringLiteral("3:15:00 PM"));
}

TEST_F(ClockStyleCache, OneFormatterPerPatternAndZone)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone tokyo("Asia/Tokyo");
    // The comparisons are between pointers: a hit must return the same object, not just an equal
    // one.
    const auto first = ClockStyle::formatter(QStringLiteral("HH:mm:ss"), berlin);
    EXPECT_EQ(ClockStyle::formatter(QStringLiteral("HH:mm:ss"), berlin), first);
    EXPECT_EQ(ClockStyle::cachedFormatterCount(), 1);
    const auto other = ClockStyle::formatter(QStringLiteral("HH:mm:ss"), tokyo);
    EXPECT_NE(other, first);
    EXPECT_EQ(ClockStyle::cachedFormatterCount(), 2);
    EXPECT_EQ(first->pattern(), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(first->timeZone(), berlin);
}

TEST_F(ClockStyleCache, AMissWith65EntriesEmptiesTheCacheFirst)
{
    const QTimeZone utc("UTC");
    // Holding this pointer keeps the old formatter alive after the cache drops it. A new one
    // cannot then take the same address, which the last comparison relies on.
    const auto kept = ClockStyle::formatter(QStringLiteral("'k0' HH"), utc);
    // The quoted text makes each pattern a key of its own: k0 plus k1 to k64 gives 65 entries.
    for (int index = 1; index <= 64; ++index)
        ClockStyle::formatter(QStringLiteral("'k%1' HH").arg(index), utc);
    ASSERT_EQ(ClockStyle::cachedFormatterCount(), 65);
    // A hit at the limit changes nothing.
    EXPECT_EQ(ClockStyle::formatter(QStringLiteral("'k0' HH"), utc), kept);
    EXPECT_EQ(ClockStyle::cachedFormatterCount(), 65);

    // This miss finds 65 entries, drops them all and then stores its own, which leaves a count of
    // 1.
    const auto fresh = ClockStyle::formatter(QStringLiteral("'k65' HH"), utc);
    EXPECT_EQ(ClockStyle::cachedFormatterCount(), 1);
    EXPECT_EQ(ClockStyle::formatter(QStringLiteral("'k65' HH"), utc), fresh);
    EXPECT_NE(ClockStyle::formatter(QStringLiteral("'k0' HH"), utc), kept) << "the old entries are gone";
}

TEST_F(ClockStyleCache, ConcurrentCallersShareOneFormatter)
{
    const QTimeZone zone("Europe/London");
    std::vector<std::shared_ptr<const ClockFormatter>> seen(8);
    std::vector<std::thread> threads;
    // Holds the threads back until all are started, so that they compete for the first, uncached
    // lookup.
    std::atomic<bool> go{false};
    for (std::size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&, index] {
            // The index is captured by value because the loop goes on changing it. Each thread
            // writes only its own element of a vector sized beforehand, so the results need no
            // lock.
            while (!go)
                std::this_thread::yield();
            for (int round = 0; round < 200; ++round)
                seen[index] = ClockStyle::formatter(QStringLiteral("HH:mm"), zone);
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& formatter : seen)
        EXPECT_EQ(formatter, seen.front());
    EXPECT_EQ(ClockStyle::cachedFormatterCount(), 1);
}

TEST(ClockFormatter, TranslatesUnicodePatternLetters)
{
    struct Case {
        const char* unicode;
        const char* qt;
    };
    // Letters inside quotes are literal text and stay as they are: in "'a' a" only the second one
    // becomes AP.
    const Case cases[] = {
        {"h:mm:ss a", "h:mm:ss AP"}, {"HH:mm", "HH:mm"}, {"EEE", "ddd"}, {"EEEE", "dddd"}, {"'a' a", "'a' AP"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockFormatter::qtPattern(QString::fromUtf8(c.unicode)), QString::fromUtf8(c.qt)) << c.unicode;
}

TEST(ClockFormatter, AnInvalidZoneFormatsInTheSystemZone)
{
    const ClockFormatter formatter(QStringLiteral("HH:mm"), QTimeZone("Mars/Base"));
    EXPECT_EQ(formatter.timeZone(), QTimeZone::systemTimeZone());
    const QDateTime now = QDateTime::currentDateTime();
    // Both sides format the same stored instant, so a minute that passes in between cannot make
    // them differ.
    EXPECT_EQ(formatter.string(now), QLocale::c().toString(now.toTimeZone(QTimeZone::systemTimeZone()), "HH:mm"));
}
