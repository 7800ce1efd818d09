#pragma once
// Private state of Terminal and its ParserHandler. The handler is split by function family over
// TerminalPrint, TerminalCursor, TerminalErase, TerminalScroll, TerminalModes, TerminalSgr,
// TerminalOsc, TerminalReports and TerminalCharsets; TerminalDispatch routes the parser's events.
// The state with rules of its own lives in its own types: Cursor, TabStops, Palette, HyperlinkTable.
#include "vt/grid/Grid.h"
#include "vt/parser/Parser.h"
#include "vt/screen/Cursor.h"
#include "vt/screen/HyperlinkTable.h"
#include "vt/screen/Palette.h"
#include "vt/screen/TabStops.h"
#include "vt/screen/Terminal.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace vt {

enum class Charset : uint8_t { Ascii, DecGraphics };

// What new cells are written with.
struct Pen {
    Color fg;
    Color bg;
    uint16_t attrs = 0;
    uint16_t link = 0;
    bool hasUnderlineColor = false;
    Color underlineColor;
    bool hasExtra() const { return link != 0 || hasUnderlineColor; }
};

// DECSC state; one slot per screen, as xterm keeps them.
struct SavedCursor {
    int row = 0;
    int col = 0;
    bool pendingWrap = false;
    Pen pen;
    std::array<Charset, 2> charsets{Charset::Ascii, Charset::Ascii};
    int gl = 0;
    bool originMode = false;
};

struct Terminal::Impl final : ParserHandler {
    Impl(Terminal& owner, int columns, int rows, size_t scrollbackLimit);

    // ---- ParserHandler (TerminalDispatch.cpp, TerminalPrint.cpp, TerminalOsc.cpp) ----
    void print(std::u32string_view run) override;
    void printAscii(std::string_view run) override;
    void execute(uint8_t control) override;
    void escDispatch(const Intermediates& im, uint8_t final) override;
    void csiDispatch(char prefix, const CsiParams& params, const Intermediates& im, uint8_t final) override;
    void oscDispatch(std::string_view payload, StringEnd end) override;
    void dcsDispatch(const Intermediates& im, uint8_t final, std::string_view data) override;

    // ---- printing (TerminalPrint.cpp) ----
    template <typename Ch> size_t printAsciiRun(const Ch* p, size_t n);
    void printAsciiElsewhere(std::string_view run);
    size_t printRow(const char32_t* p, size_t n);
    void printOne(char32_t cp);
    void attachMark(char32_t mark);
    bool joinsCluster(char32_t cp);
    void extendCluster(char32_t cp, int width);
    int extendClusterAt(Row& row, int cursor, char32_t cp, int width);
    void wrapToNextLine();
    void repeatLast(char32_t c, int n);

    // ---- charsets (TerminalCharsets.cpp) ----
    void designate(int slot, uint8_t final);
    char32_t mapCharset(char32_t cp) const;
    bool plainAscii() const { return m_charsets[size_t(m_gl)] == Charset::Ascii; }

    // ---- cursor (TerminalCursor.cpp) ----
    void moveTo(int row, int col);         // screen coordinates, clamped to the screen
    void cursorPosition(int row, int col); // CUP: 0-based, origin-mode relative
    void setRowOrigin(int row);            // VPA
    void cursorUp(int n);
    void cursorDown(int n);
    void cursorForward(int n);
    void cursorBack(int n);
    void carriageReturn();
    void backspace();
    void tabForward(int n);
    void tabBack(int n);
    void setTabStop();
    void clearTabStops(int mode);
    void resetTabStops();
    void saveCursor();
    void restoreCursor();

    // ---- scrolling (TerminalScroll.cpp) ----
    void lineFeed();     // index, honouring LNM
    void index();        // IND
    void reverseIndex(); // RI
    void scrollUp(int n);
    void scrollDown(int n);
    void setMargins(int top, int bottom);
    void shiftColumns(int n, bool left); // SL, SR
    bool fullScreenRegion() const { return m_top == 0 && m_bottom == m_grid->rows() - 1; }

    // ---- erase, insert, delete (TerminalErase.cpp) ----
    // `selective` (DECSED, DECSEL) leaves the cells DECSCA protected
    void eraseInDisplay(int mode, bool selective = false);
    void eraseInLine(int mode, bool selective = false);
    void setProtection(int ps); // DECSCA
    void eraseChars(int n);
    void noteScreenCleared();
    void insertChars(int n);
    void deleteChars(int n);
    void insertLines(int n);
    void deleteLines(int n);
    void screenAlignment();

    // ---- modes (TerminalModes.cpp) ----
    void setAnsiMode(int mode, bool on);
    void setDecMode(int mode, bool on);
    void switchScreen(bool alt, bool clearAlt);
    void setCursorStyle(int ps);
    void softReset();
    void fullReset();

    // ---- SGR (TerminalSgr.cpp) ----
    void selectGraphicRendition(const CsiParams& params);

    // ---- OSC and colours (TerminalOsc.cpp) ----
    void setTitle(std::string_view title, bool notify);
    // Answers end with `terminator`, the query's own.
    void oscPalette(std::string_view body, std::string_view terminator);
    void oscPaletteReset(std::string_view body);
    void oscDynamicColor(int code, std::string_view body, std::string_view terminator);
    void oscHyperlink(std::string_view body);
    uint16_t linkId(std::string_view params, std::string_view uri);
    void collectLinks();
    void observe(int code, std::string_view payload);

    // ---- reports (TerminalReports.cpp) ----
    void reply(std::string_view bytes);
    void deviceAttributes(char prefix, const CsiParams& params);
    void deviceStatus(char prefix, const CsiParams& params);
    void queryKeyModifiers(const CsiParams& params); // XTQMODKEYS
    void terminalParameters(const CsiParams& params);
    void requestMode(char prefix, const CsiParams& params);
    void windowOps(const CsiParams& params);
    void terminalVersion();                        // XTVERSION
    void requestStatusString(std::string_view pt); // DECRQSS
    void termcapQuery(std::string_view names);     // XTGETTCAP
    std::string graphicRenditionReport() const;

    // ---- shared helpers ----
    Cell blank() const // erased cells take the current background (xterm's BCE)
    {
        Cell c;
        c.bg = m_pen.bg;
        return c;
    }
    Row& cursorRow() { return m_grid->screenRow(m_cursor.row); }
    void touch(int row, int left, int right)
    {
        m_grid->touch(row, left, right);
        m_changed = true;
        if (m_hasSelection) [[unlikely]]
            dropSelectionOver(row, left, row, right);
    }
    // A selection is cleared when the text under it changes (as xterm does): screen rows
    // [firstRow, lastRow], from column `left` of the first to column `right` of the last.
    void dropSelectionOver(int firstRow, int left, int lastRow, int right);
    void touchRow(int row) { touch(row, 0, m_grid->columns() - 1); }
    void touchAll()
    {
        m_grid->touchAll();
        m_changed = true;
    }
    bool altActive() const { return m_grid == &m_alt; }
    SavedCursor& savedSlot() { return m_saved[altActive() ? 1 : 0]; }
    void resize(int columns, int rows);

    // ---- text (TerminalText.cpp) ----
    void appendRowText(std::string& out, const Row& row, int from, int to, bool trim) const;

    Terminal& m_owner;
    TerminalEvents m_noEvents;
    TerminalEvents* m_events = &m_noEvents;
    Parser m_parser;
    Grid m_main;
    Grid m_alt;
    Grid* m_grid = &m_main;

    Cursor m_cursor;
    std::array<SavedCursor, 2> m_saved{}; // main, alternate

    Pen m_pen;
    Modes m_modes;
    int m_top = 0;
    int m_bottom = 0;
    TabStops m_tabs;
    std::array<Charset, 2> m_charsets{Charset::Ascii, Charset::Ascii};
    int m_gl = 0;
    char32_t m_lastChar = 0; // the graphic character printed last, while nothing else came after it
    // The grapheme cluster being printed: its last code point (0 = none open; anything but printing
    // closes it) and the boundary state of UAX #29 that goes with it.
    char32_t m_clusterPrev = 0;
    int32_t m_clusterState = 0;

    uint64_t m_screenClears = 0; // see OscReport
    AbsRow m_clearedTop;

    std::string m_title;
    std::string m_iconName;
    std::vector<std::string> m_titleStack;

    Palette m_palette;

    HyperlinkTable m_links;

    bool m_hasSelection = false;
    CellPos m_selAnchor;
    CellPos m_selHead;

    bool m_changed = false;
    bool m_fastText = true; // mixed text a row at a time (printRow); off, one code point at a time
    uint64_t m_generation = 0;
};

} // namespace vt
