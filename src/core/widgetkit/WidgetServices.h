#pragma once
// The program-wide objects that some widgets share. The application makes them once and hands them down
// through the drawer to every slot's context; a widget outside the program (a test, a preview) gets none
// and does without.
class AudioViz;
class Clipboard;
class Defaults;
class DrawerModel;
class FrameClock;
class IrcHub;
class Keychain;
class NetModel;
class NowPlaying;
class PulseOutages;
class ShellSessions;
class SlotKeys;
class WindowKeyboard;
namespace PulseBarsFile {
class Writer;
}

struct WidgetServices {
    // The audio level source the now-playing equaliser and the beat grid share.
    AudioViz* eqShared = nullptr;
    // The IRC sessions, one per slot id.
    IrcHub* ircHub = nullptr;
    // The music players' model the now-playing panels show.
    NowPlaying* nowPlaying = nullptr;
    // The interfaces and throughput the stats panel's network section shows.
    NetModel* network = nullptr;
    // The program's settings (clock style, hosts, the widgets' own switches).
    Defaults* defaults = nullptr;
    // The keyring secrets are read from and written to; none: no secret is stored or found.
    Keychain* keychain = nullptr;
    // The keys the drawer's focused slot forwards; the drawer sets its own.
    SlotKeys* slotKeys = nullptr;
    // The keeper of the keyboard of the window the drawer sits in, which a widget hears instead of Qt's
    // focus; the drawer sets its window's.
    WindowKeyboard* keyboard = nullptr;
    // The drawer model the slot belongs to; it announces keyring changes (quorTermSecretsChanged).
    DrawerModel* drawer = nullptr;
    // The running shells; the focused one's tab shows a widget's toast.
    ShellSessions* shells = nullptr;
    // The prompt's signal-bars file, which every pulse widget reports to.
    PulseBarsFile::Writer* pulseBars = nullptr;
    // When each pinged host fell silent, one record for the pulse widgets of every window.
    PulseOutages* pulseOutages = nullptr;
    // The program's clipboard: its history (the clipboard widgets') and where a widget's copy goes.
    Clipboard* clipboard = nullptr;
    // The timers animated widgets share, so slots at one frame rate wake and repaint together.
    FrameClock* frames = nullptr;

    bool operator==(const WidgetServices&) const = default;
};
