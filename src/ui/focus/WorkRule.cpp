#include "ui/focus/WorkRule.h"

bool WorkRule::countsAsWork(const Event& event)
{
    switch (event.action) {
    case Action::Key:
        // Wherever it goes, a key that reaches what has the keyboard is typing there; the terminal's own
        // keys only look at or copy what it shows.
        if (event.modifierAlone)
            return false;
        return !(event.target == Target::TerminalText && event.keptByTerminal);
    case Action::Press:
        return event.target == Target::TerminalText || event.target == Target::Field;
    case Action::Activation:
        break;
    }
    return false;
}
