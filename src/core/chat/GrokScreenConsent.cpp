/*
 * Decides whether a change of the sharing switch is applied, ignored or put to the user, and how
 * the alert's buttons and keys are read.
 */
#include "core/chat/GrokScreenConsent.h"

#include <Qt>

namespace GrokScreenConsent {

Decision decide(bool current, bool requested)
{
    if (current == requested)
        return {Decision::Kind::none, false};
    if (requested)
        return {Decision::Kind::confirm, false};
    // Reached only when switching from on to off, so the value to apply is false.
    return {Decision::Kind::apply, false};
}

Choice choice(int buttonIndex)
{
    return buttonIndex == 1 ? Choice::share : Choice::cancel;
}

bool keyCancels(int key, const std::optional<QString>& characters, bool control)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        return true;
    return control && characters == QStringLiteral(".");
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
