/*
 * Checks how WireConfig turns a map of strings into typed settings. Each test builds one from a
 * literal WidgetConfig and reads the fields straight back, so parsing is finished once the object
 * exists. Bad numbers and modes end in a clamp or a default, while a refused feed is reported
 * through its own list.
 */
#include "core/chat/WireConfig.h"

#include <gtest/gtest.h>

TEST(WireConfig, Defaults)
{
    const WireConfig c{WidgetConfig{}};
    EXPECT_EQ(c.mode, "lore");
    EXPECT_TRUE(c.feeds.isEmpty());
    EXPECT_TRUE(c.rejected.isEmpty());
    EXPECT_EQ(c.intervalMinutes, 30);
    EXPECT_EQ(c.speed, 1.0);
}

TEST(WireConfig, NumbersAndMode)
{
    struct Case {
        QString key;
        QString value;
        int interval;
        double speed;
        QString mode;
    };
    // Each row sets one key, so the other columns show the defaults. Numbers out of range are
    // clamped ("-7" gives 15, "1000" gives 240); text that is no whole number, such as "4.5",
    // falls back to 30. A comma also works as the decimal sign in a speed.
    const Case cases[] = {
        {"interval", "5", 15, 1, "lore"},    {"interval", "1000", 240, 1, "lore"}, {"interval", "abc", 30, 1, "lore"},
        {"interval", "-7", 15, 1, "lore"},   {"interval", " 45 ", 45, 1, "lore"},  {"interval", "4.5", 30, 1, "lore"},
        {"speed", "10", 30, 4, "lore"},      {"speed", "0", 30, 0.25, "lore"},     {"speed", "fast", 30, 1, "lore"},
        {"speed", "nan", 30, 4, "lore"},     {"speed", "1.5", 30, 1.5, "lore"},    {"speed", "0,5", 30, 0.5, "lore"},
        {"speed", "-inf", 30, 0.25, "lore"}, {"mode", "feeds", 30, 1, "feeds"},    {"mode", "Feeds", 30, 1, "lore"},
        {"mode", "anything", 30, 1, "lore"},
    };
    for (const Case& c : cases) {
        const WireConfig w{WidgetConfig{{c.key, c.value}}};
        EXPECT_EQ(w.intervalMinutes, c.interval) << c.key.toStdString() << "=" << c.value.toStdString();
        EXPECT_EQ(w.speed, c.speed) << c.key.toStdString() << "=" << c.value.toStdString();
        EXPECT_EQ(w.mode, c.mode) << c.key.toStdString() << "=" << c.value.toStdString();
    }
}

TEST(WireConfig, FeedsAcceptedAndRejected)
{
    struct Case {
        QString feeds;
        QStringList accepted;
        QStringList rejected;
    };
    QStringList ten;
    // Ten feeds against a limit of eight: f0 to f7 are kept, f8 and f9 are rejected.
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("https://f%1.example/rss").arg(i);
    // A repeated address is dropped without being listed as rejected. Comma, space and line feed
    // separate entries, but a carriage return stays attached and spoils its address.
    const Case cases[] = {
        {"https://a.example/rss, http://b.example/rss", {"https://a.example/rss"}, {"http://b.example/rss"}},
        {ten.join(','), ten.mid(0, 8), ten.mid(8)},
        {"https://a.example/x https://a.example/x\nhttps://c.example",
         {"https://a.example/x", "https://c.example"},
         {}},
        {"https://user:pw@a.example/x,https:///nohost,a.example/rss",
         {},
         {"https://user:pw@a.example/x", "https:///nohost", "a.example/rss"}},
        {"HTTPS://a.example/rss", {"https://a.example/rss"}, {}},
        {"https://a.example/x\r\nhttps://b.example/y", {"https://b.example/y"}, {"https://a.example/x\r"}},
    };
    for (const Case& c : cases) {
        const WireConfig w{WidgetConfig{{"feeds", c.feeds}, {"mode", "feeds"}}};
        QStringList accepted;
        for (const QUrl& u : w.feeds)
            accepted << u.toString();
        EXPECT_EQ(accepted, c.accepted) << c.feeds.toStdString();
        EXPECT_EQ(w.rejected, c.rejected) << c.feeds.toStdString();
    }
}
