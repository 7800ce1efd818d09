/*
 * Picks at compile time which of the two ids applicationId() returns.
 */
#include "platform/BuildIdentity.h"

namespace BuildIdentity {

QString applicationId()
{
#ifdef QUORTERM_DEV_BUILD
    return developmentApplicationId;
#else
    return releaseApplicationId;
#endif
}

} // namespace BuildIdentity
