#pragma once
// When an IRC connection drops: how long to wait before each automatic reconnect, how many tries a series
// gets, and which server replies (authentication failures) end it, since retrying them only repeats them.
#include <QString>
#include <array>
#include <functional>

namespace IrcReconnect {

// Base delays in seconds before attempts 1 to 6; every later attempt waits as long as the sixth.
constexpr std::array<double, 6> delays{2, 5, 10, 20, 40, 60};
constexpr int maxAttempts = 10;

double baseDelay(int attempt);
// The base delay lengthened by up to `jitter` (clamped to 0…1) times a draw of `random`, called once.
double delay(int attempt, double jitter, const std::function<double()>& random);
// Password mismatch, banned, and the SASL failures: exact numerics only.
bool isFatalAuth(const QString& command);

} // namespace IrcReconnect
