#pragma once
// The simulated buddy list: which fictional handles are shown, and the seeded coin flips that turn them
// on and off. Everything follows from the slot's names and seed, so the same settings replay the same
// sequence of lists.
#include "core/widgetkit/WidgetConfig.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ChoombasConfig {

inline const QString namesKey = QStringLiteral("names");
inline const QString seedKey = QStringLiteral("seed");
constexpr int maxBuddies = 12;
constexpr int maxNameLength = 20;
constexpr double flipChance = 0.18;
constexpr double tickSeconds = 1.4;
constexpr std::uint64_t defaultSeed = 0x9E3779B9BE4AC7B0ULL;
extern const QStringList defaultDecks;

// Never empty: the built-in list when the setting names nobody.
QStringList decks(const WidgetConfig& config);
// Never 0.
std::uint64_t seed(const WidgetConfig& config);

} // namespace ChoombasConfig

struct ChoombasBuddy {
    QString name;
    bool online = false;
    bool operator==(const ChoombasBuddy&) const = default;
};

namespace ChoombasLogic {

struct SplitMix64 {
    std::uint64_t s;
    explicit SplitMix64(std::uint64_t seed) : s(seed == 0 ? 1 : seed) {}
    std::uint64_t next();
    // 0 up to but not including 1.
    double unit();
};

QList<ChoombasBuddy> bootstrap(const QStringList& decks, std::uint64_t seed);
// Advances `seedStep` even for an empty roster.
QList<ChoombasBuddy> tick(const QList<ChoombasBuddy>& roster, std::uint64_t& seedStep, double flipChance);
int onlineCount(const QList<ChoombasBuddy>& roster);

} // namespace ChoombasLogic
