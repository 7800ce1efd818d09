#include "core/chat/IrcReconnect.h"

#include <algorithm>

namespace IrcReconnect {

double baseDelay(int attempt)
{
    if (attempt < 1)
        return delays.front();
    return delays[std::size_t(std::min(attempt, int(delays.size())) - 1)];
}

double delay(int attempt, double jitter, const std::function<double()>& random)
{
    // A NaN jitter counts as none; clamp keeps it from turning the delay into NaN.
    const double j = jitter >= 0 ? std::min(jitter, 1.0) : 0.0;
    return baseDelay(attempt) * (1 + j * random());
}

bool isFatalAuth(const QString& command)
{
    const QString upper = command.toUpper();
    return upper == u"464" || upper == u"465" || upper == u"904" || upper == u"905" || upper == u"906" ||
           upper == u"907";
}

} // namespace IrcReconnect
