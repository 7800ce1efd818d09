#pragma once
// The headless terminal: bytes from the child go in through write(); the screen, scrollback and
// replies come out. No Qt here. The caller serialises access (the pty reader thread writes under the
// view's lock; the GUI thread reads under the same lock).
#include "vt/grid/Cell.h"
#include "vt/grid/Types.h"
#include "vt/screen/TerminalEvents.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// One escape-sequence report for the observer: codes 7, 133, 1337 and 7717, with the cursor position
// captured when the sequence was parsed.
struct OscReport {
    int code = 0;
    std::string payload; // bytes after "code;" (empty when there were none)
    Column cursorColumn;
    AbsRow cursorRow;
    // Erases of the whole main screen so far (ED 2, ED from the home position, RIS) and the absolute row
    // of the screen's top at the latest: what a command printed after clearing begins there, whatever
    // row its start was reported on.
    uint64_t screenClears = 0;
    AbsRow clearedTop;
};

enum class CursorShape : uint8_t { Block, Underline, Bar };

struct CursorState {
    AbsRow row;        // absolute row of the cursor
    int screenRow = 0; // 0-based row on the visible screen
    Column col;
    bool visible = true;
    CursorShape shape = CursorShape::Block;
    bool blinking = true;
};

enum class MouseTracking : uint8_t { None, Click /*1000*/, Drag /*1002*/, Any /*1003*/ };

struct Modes {
    bool autowrap = true;            // DECAWM (7)
    bool originMode = false;         // DECOM (6)
    bool insert = false;             // IRM (4)
    bool newline = false;            // LNM (20)
    bool appCursorKeys = false;      // DECCKM (1)
    bool appKeypad = false;          // DECKPAM / DECKPNM
    bool reverseVideo = false;       // DECSCNM (5)
    bool cursorBlink = false;        // (12)
    bool bracketedPaste = false;     // (2004)
    bool focusReporting = false;     // (1004)
    bool sgrMouse = false;           // (1006)
    bool urxvtMouse = false;         // (1015) decimal reports; SGR's win when both are on
    bool synchronizedOutput = false; // (2026)
    bool graphemeClusters =
        true; // (2027) a cluster takes one place: its code points' width (at most 2), 2 for an emoji
    MouseTracking mouse = MouseTracking::None;
};

// A hyperlink from OSC 8.
struct Hyperlink {
    std::string uri;
    std::string params; // "id=..." and others, as sent
};

// How text of several rows is joined.
enum class TextJoin : uint8_t {
    PerRow,      // one line per row, as the rows stand
    JoinWrapped, // soft-wrapped rows joined into one line (copying)
};

class Terminal {
public:
    static constexpr size_t kDefaultScrollback = 10000;

    Terminal(int columns, int rows, size_t scrollbackLimit = kDefaultScrollback);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // ---- input from the child ----
    void write(std::string_view bytes);
    void resize(int columns, int rows);
    void setScrollbackLimit(size_t lines);
    void reset(); // RIS
    // On (the default): the parser's fast paths for plain text and CSI parameters. Off ("classic"):
    // every byte through the state machine and text one code point at a time. The screen is the same
    // either way.
    void setFastPaths(bool on);

    // ---- events, called synchronously from write() on the caller's thread ----
    // Not owned; it must outlive the terminal or be replaced first. None (the default) drops them.
    void setEvents(TerminalEvents* events);
    // pixel size of the text area and of one cell, for XTWINOPS 14/16/18 replies; set by the view
    int cellPixelWidth = 8;
    int cellPixelHeight = 16;

    // ---- state ----
    int columns() const;
    int rows() const;
    const Modes& modes() const;
    CursorState cursor() const;
    bool altScreenActive() const;
    const std::string& title() const;

    // ---- rows ----
    AbsRow firstRow() const; // oldest row still kept (scrollback included)
    // Absolute row of screen row 0 of the active screen. The alternate screen has no scrollback and
    // borrows the numbers of the main screen's visible rows, so this stays put while it is shown.
    AbsRow topVisibleRow() const;
    AbsRow endRow() const; // one past the last row (topVisibleRow() + rows())
    // cells of a kept row; empty when the row was evicted or does not exist yet
    std::vector<Cell> rowCells(AbsRow row) const;
    const Cell* cellAt(int screenRow, int col) const; // visible screen of the active buffer
    // the code points after the cell's first: combining marks, and the rest of a grapheme cluster
    std::u32string combiningAt(AbsRow row, int col) const;
    std::optional<Hyperlink> hyperlinkAt(AbsRow row, int col) const;
    std::optional<Color> underlineColorAt(AbsRow row, int col) const;
    bool rowWrapped(AbsRow row) const;    // the row continues on the next row (soft wrap)
    bool rowPromptMark(AbsRow row) const; // an OSC 133 prompt mark (A) was placed on this row

    // ---- text ----
    // Text of rows [from, to) of the active buffer; trailing blanks of each line trimmed.
    std::string text(AbsRow from, AbsRow to, TextJoin join) const;
    // the visible screen, one line per row joined by '\n' (no newline after the last), blanks trimmed
    std::string screenText() const;
    std::string bufferText() const; // scrollback and screen, one line per row, each ended by '\n'

    // ---- prompt marks ----
    std::optional<AbsRow> previousPromptMark(AbsRow from) const; // nearest mark strictly above
    std::optional<AbsRow> nextPromptMark(AbsRow from) const;     // nearest mark strictly below

    // ---- selection (absolute cells, inclusive; start may be after end) ----
    void setSelection(CellPos anchor, CellPos head);
    void selectAll();
    void clearSelection();
    bool hasSelection() const;
    bool isSelected(AbsRow row, int col) const;
    std::optional<std::string> selectedText() const; // soft-wrapped rows joined

    // ---- colours (OSC 4/10/11/12 set and query; the view installs the theme here) ----
    struct Rgb {
        uint8_t r = 0, g = 0, b = 0;
        bool operator==(const Rgb&) const = default;
    };
    Rgb paletteColor(int index) const; // 0..255
    void setPaletteColor(int index, Rgb c);
    Rgb defaultForeground() const;
    Rgb defaultBackground() const;
    Rgb cursorColor() const;
    void setDefaultForeground(Rgb c);
    void setDefaultBackground(Rgb c);
    void setCursorColor(Rgb c);

    // ---- damage, for the renderer ----
    struct Damage {
        bool full = false;     // everything moved (scroll, screen switch, resize): repaint all
        std::vector<int> rows; // screen rows changed since the last takeDamage(); all of them when full
    };
    Damage takeDamage();
    uint64_t generation() const; // bumps on every change that needs a repaint

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vt
