#pragma once
// The wire widget's slot settings, parsed and bounded: the mode, the accepted https feeds and the
// pieces refused, the refetch interval and the ticker speed.
#include "core/widgetkit/WidgetConfig.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

struct WireConfig {
    static inline const QString modeKey = QStringLiteral("mode");
    static inline const QString feedsKey = QStringLiteral("feeds");
    static inline const QString intervalKey = QStringLiteral("interval");
    static inline const QString speedKey = QStringLiteral("speed");
    static constexpr int maxFeeds = 8;

    QString mode = QStringLiteral("lore");
    QList<QUrl> feeds;
    QStringList rejected;
    int intervalMinutes = 30;
    double speed = 1;

    WireConfig() = default;
    // Never fails: bad numbers fall back to their defaults and bad feed entries go to `rejected`.
    explicit WireConfig(const WidgetConfig& config);

    bool feedsMode() const { return mode == QLatin1String("feeds"); }
    bool operator==(const WireConfig&) const = default;
};
