#pragma once
// The wire's offline headlines: a pure function of a 64-bit seed, so every wire panel shows the same
// dozen during the same half hour without any network.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace WireLore {

extern const QStringList corps;
extern const QStringList places;
extern const QStringList weather;
extern const QStringList markets;
extern const QStringList events;

// Exactly `count` headlines (none for a count of 0 or less); the first n are the same for any count >= n.
QStringList headlines(std::uint64_t seed, int count);

} // namespace WireLore
