#include "core/chat/GrokScreenConsent.h"

namespace GrokScreenConsent {

Decision decide(bool current, bool requested)
{
    if (current == requested)
        return {Decision::Kind::none, false};
    if (requested)
        return {Decision::Kind::confirm, false};
    return {Decision::Kind::apply, false};
}

bool PresentationGuard::begin()
{
    if (presenting)
        return false;
    presenting = true;
    return true;
}

PresentationGuard& alertGuard()
{
    static PresentationGuard guard;
    return guard;
}

} // namespace GrokScreenConsent
