#pragma once
// Which of the user's events choose their place. Only work does: a key delivered to the shell or to a
// field, a press on the terminal's text or on a field. Looking never does: a key the terminal keeps for
// itself (it scrolls or copies), a press on its scroll bar or on anything that takes no keyboard (a
// chip, the title or status bar), a modifier pressed alone, the window's activation wherever the pointer
// rests. The user's explicit moves (a slot chord, Tab, Escape, a panel opened) are asked of the keeper
// directly and need no rule.
class WorkRule {
public:
    enum class Action { Key, Press, Activation };
    enum class Target {
        TerminalText,      // the terminal's text (for a key: the terminal has the keyboard)
        TerminalScrollBar, // the terminal's scroll bar
        Field,             // a widget that takes the keyboard: a text field, a slot that uses its keys
        Other              // a button, chip, label, frame or bar
    };
    struct Event {
        Action action = Action::Key;
        Target target = Target::Other;
        // Shift, Ctrl, Alt or Meta and nothing else.
        bool modifierAlone = false;
        // The terminal acted on the key itself and the program in it saw nothing.
        bool keptByTerminal = false;
    };

    static bool countsAsWork(const Event& event);
};
