#pragma once
// The program-wide objects that some widgets share. The application makes them once and hands them down
// through the drawer to every slot's context; a widget outside the program (a test, a preview) gets none
// and does without.
class AudioViz;
class IrcHub;
class NetModel;
class NowPlaying;

struct WidgetServices {
    // The audio level source the now-playing equaliser and the beat grid share.
    AudioViz* eqShared = nullptr;
    // The IRC sessions, one per slot id.
    IrcHub* ircHub = nullptr;
    // The music players' model the now-playing panels show.
    NowPlaying* nowPlaying = nullptr;
    // The interfaces and throughput the stats panel's network section shows.
    NetModel* network = nullptr;

    bool operator==(const WidgetServices&) const = default;
};
