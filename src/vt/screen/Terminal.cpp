/*
 * Puts the public terminal interface on top of Impl, and holds Impl's construction and resize.
 * Bytes given to write() go through the parser to Impl's handlers, which change the grid, cursor
 * and modes and set m_changed; write() then turns that flag into one step of the generation
 * counter. The getters read through m_grid, the grid of the screen being shown, so their answers
 * switch with the alternate screen. takeDamage() also clears what it reports, so it suits a single
 * renderer.
 */
#include "vt/screen/Terminal.h"

#include "vt/screen/ColorText.h"
#include "vt/screen/TerminalImpl.h"

#include <algorithm>

namespace vt {

namespace {
// Bad sizes from a caller get a usable screen rather than a crash.
constexpr int kMaxSide = 10000;
// 0 or -5 becomes 1 and 20000 becomes 10000. With at least one row and column, rows - 1 and
// columns - 1 are valid indexes everywhere else.
int sane(int v)
{
    return std::clamp(v, 1, kMaxSide);
}
} // namespace

Terminal::Impl::Impl(Terminal& owner, int columns, int rows, size_t scrollbackLimit)
    : m_owner(owner), m_parser(*this), m_main(sane(columns), sane(rows), scrollbackLimit)
      // The alternate screen keeps no history and borrows the numbers of the main screen's rows.
      ,
      m_alt(sane(columns), sane(rows), 0, true)
{
    // The bottom margin is 0-based and inclusive: 24 rows give 23. resetTabStops() takes the width
    // from m_grid, so the grids must be built before this runs.
    m_bottom = m_main.rows() - 1;
    resetTabStops();
}

void Terminal::Impl::resize(int columns, int rows)
{
    columns = sane(columns);
    rows = sane(rows);
    // An unchanged size leaves the margins, the selection and the damage alone.
    if (columns == m_main.columns() && rows == m_main.rows())
        return;

    // The main screen rewraps; its cursor (or, under the alternate screen, the cursor saved on
    // entering it) follows its character.
    std::vector<Grid::Point> points;
    // Slot 0 belongs to the main screen, slot 1 to the alternate one.
    SavedCursor& mainSaved = m_saved[0];
    if (altActive())
        points.push_back({mainSaved.row, mainSaved.col});
    else
        // A pending wrap sits just past the last cell; reflow keeps it there.
        points = {{m_cursor.row, m_cursor.col + (m_cursor.pendingWrap ? 1 : 0)}, {mainSaved.row, mainSaved.col}};
    m_main.reflow(columns, rows, points);
    // reflow() updates the points in place. The saved cursor was put last in both cases above, so
    // back() is right either way; front() is the live cursor only while the main screen is shown.
    mainSaved.row = points.back().row;
    mainSaved.col = points.back().col;

    // The alternate screen is cropped, not rewrapped. Its point is the live cursor while it is
    // shown and is read back below only then; the saved position is clamped separately.
    Grid::Point altCursor{altActive() ? m_cursor.row : m_saved[1].row, altActive() ? m_cursor.col : m_saved[1].col};
    m_alt.crop(columns, rows, altCursor);
    // This has to follow the reflow, which can change the number of the main screen's top row that
    // the alternate rows borrow.
    m_alt.setBase(m_main.topVisibleRow());
    m_saved[1].row = std::min(m_saved[1].row, rows - 1);
    m_saved[1].col = std::min(m_saved[1].col, columns - 1);

    if (altActive()) {
        m_cursor.row = altCursor.row;
        m_cursor.col = altCursor.col;
        m_cursor.pendingWrap = false;
    } else {
        m_cursor.row = points.front().row;
        m_cursor.col = points.front().col;
        // With 80 columns, a cursor waiting to wrap at column 79 was passed as 80. It goes on
        // waiting only if its new place is again past the edge and autowrap is still on.
        m_cursor.pendingWrap = points.front().pastEdge && m_modes.autowrap;
    }
    // The old margins were rows of the old height, so the scroll region becomes the whole screen
    // again.
    m_top = 0;
    m_bottom = rows - 1;
    // Stops the program set survive; new columns get the default every-8 stops.
    m_tabs.resize(columns);
    // Rewrapping moves text to other rows and columns, so the selection's end points would no
    // longer mark the same text.
    m_hasSelection = false;
    touchAll();
}

// ---------------------------------------------------------------------------------------------

Terminal::Terminal(int columns, int rows, size_t scrollbackLimit)
    : d(std::make_unique<Impl>(*this, columns, rows, scrollbackLimit))
{
}

// Defined here because unique_ptr needs the complete Impl to destroy it; the header only declares
// that type.
Terminal::~Terminal() = default;

void Terminal::write(std::string_view bytes)
{
    d->m_parser.feed(bytes);
    if (d->m_changed) {
        ++d->m_generation;
        d->m_changed = false;
    }
}

void Terminal::setFastPaths(bool on)
{
    d->m_parser.setFastPaths(on);
    d->m_fastText = on;
}

void Terminal::setEvents(TerminalEvents* events)
{
    // Null is replaced by the built-in m_noEvents, so handlers can call m_events without testing
    // it.
    d->m_events = events ? events : &d->m_noEvents;
}

void Terminal::resize(int columns, int rows)
{
    d->resize(columns, rows);
    ++d->m_generation;
    // The change is already counted, so the flag is dropped; otherwise the next write() would
    // count it again even if it changed nothing.
    d->m_changed = false;
}

void Terminal::setScrollbackLimit(size_t lines)
{
    d->m_main.setScrollbackLimit(lines);
    if (!d->altActive())
        d->touchAll();
    ++d->m_generation;
}

void Terminal::reset()
{
    // The parser is reset together with the screen here, whereas ESC c, handled while the parser
    // is running, calls fullReset() alone.
    d->m_parser.reset();
    d->fullReset();
    ++d->m_generation;
    d->m_changed = false;
}

int Terminal::columns() const
{
    return d->m_grid->columns();
}
int Terminal::rows() const
{
    return d->m_grid->rows();
}
const Modes& Terminal::modes() const
{
    return d->m_modes;
}
bool Terminal::altScreenActive() const
{
    return d->altActive();
}
const std::string& Terminal::title() const
{
    return d->m_title;
}

CursorState Terminal::cursor() const
{
    CursorState c;
    // Screen row 3 with the top visible row at 500 is absolute row 503.
    c.row = d->m_grid->topVisibleRow() + d->m_cursor.row;
    c.screenRow = d->m_cursor.row;
    c.col = Column(d->m_cursor.col);
    c.visible = d->m_cursor.visible;
    c.shape = d->m_cursor.shape;
    c.blinking = d->m_cursor.blinking;
    return c;
}

AbsRow Terminal::firstRow() const
{
    return d->m_grid->firstRow();
}
AbsRow Terminal::topVisibleRow() const
{
    return d->m_grid->topVisibleRow();
}
AbsRow Terminal::endRow() const
{
    return d->m_grid->endRow();
}

std::vector<Cell> Terminal::rowCells(AbsRow row) const
{
    const Row* r = d->m_grid->rowAt(row);
    return r ? std::vector<Cell>(r->cells().begin(), r->cells().end()) : std::vector<Cell>{};
}

const Cell* Terminal::cellAt(int screenRow, int col) const
{
    const Grid& g = *d->m_grid;
    if (screenRow < 0 || screenRow >= g.rows() || col < 0 || col >= g.columns())
        return nullptr;
    const Row& r = g.screenRow(screenRow);
    // The row's own length is checked too, so a column inside the grid but past the row's cells
    // gives null. The pointer leads into the row itself and must not be kept across a write() or
    // resize().
    return col < r.size() ? &r[col] : nullptr;
}

namespace {
const CellExtra* extraAt(const Grid& g, AbsRow row, int col)
{
    const Row* r = g.rowAt(row);
    if (!r || col < 0 || col >= r->size())
        return nullptr;
    return r->extra(col);
}
} // namespace

std::u32string Terminal::combiningAt(AbsRow row, int col) const
{
    const CellExtra* e = extraAt(*d->m_grid, row, col);
    return e ? e->marks : std::u32string{};
}

std::optional<Hyperlink> Terminal::hyperlinkAt(AbsRow row, int col) const
{
    const CellExtra* e = extraAt(*d->m_grid, row, col);
    // Link numbers start at 1, with 0 for no link, so a number equal to size() is still valid.
    if (!e || e->link == 0 || e->link > d->m_links.size())
        return std::nullopt;
    const std::string& key = d->m_links.key(e->link);
    // The key holds the parameters, a NUL and then the URI, and is split at the first NUL.
    const size_t nul = key.find('\0');
    return Hyperlink{key.substr(nul + 1), key.substr(0, nul)};
}

std::optional<Color> Terminal::underlineColorAt(AbsRow row, int col) const
{
    const CellExtra* e = extraAt(*d->m_grid, row, col);
    if (!e || !e->hasUnderlineColor)
        return std::nullopt;
    return e->underlineColor;
}

bool Terminal::rowWrapped(AbsRow row) const
{
    const Row* r = d->m_grid->rowAt(row);
    return r && r->wrapped();
}

bool Terminal::rowPromptMark(AbsRow row) const
{
    const Row* r = d->m_grid->rowAt(row);
    return r && r->promptMark();
}

std::optional<AbsRow> Terminal::previousPromptMark(AbsRow from) const
{
    const Grid& g = *d->m_grid;
    // A start beyond the end is pulled back to endRow(). With rows 100 to 149 kept, starting from
    // 400 tests 149 first. Rows inside these bounds exist, so rowAt() is used without a null test.
    AbsRow r = std::min(from, g.endRow());
    while (r > g.firstRow()) {
        r = r - 1;
        if (g.rowAt(r)->promptMark())
            return r;
    }
    return std::nullopt;
}

std::optional<AbsRow> Terminal::nextPromptMark(AbsRow from) const
{
    const Grid& g = *d->m_grid;
    for (AbsRow r = std::max(from + 1, g.firstRow()); r < g.endRow(); r = r + 1) {
        if (g.rowAt(r)->promptMark())
            return r;
    }
    return std::nullopt;
}

// ---- colours ----

Terminal::Rgb Terminal::paletteColor(int index) const
{
    // Reading clamps the index while setPaletteColor() ignores a bad one: 300 reads entry 255 but
    // sets nothing.
    return d->m_palette.live.indexed[size_t(std::clamp(index, 0, 255))];
}

void Terminal::setPaletteColor(int index, Rgb c)
{
    if (index < 0 || index > 255)
        return;
    // Both copies are written, so the live colour and the theme's agree on this entry afterwards.
    d->m_palette.live.indexed[size_t(index)] = d->m_palette.theme.indexed[size_t(index)] = c;
    d->touchAll();
    ++d->m_generation;
}

Terminal::Rgb Terminal::defaultForeground() const
{
    return d->m_palette.live.fg;
}
Terminal::Rgb Terminal::defaultBackground() const
{
    return d->m_palette.live.bg;
}
Terminal::Rgb Terminal::cursorColor() const
{
    return d->m_palette.live.cursor;
}

void Terminal::setDefaultForeground(Rgb c)
{
    d->m_palette.live.fg = d->m_palette.theme.fg = c;
    d->touchAll();
    ++d->m_generation;
}

void Terminal::setDefaultBackground(Rgb c)
{
    d->m_palette.live.bg = d->m_palette.theme.bg = c;
    d->touchAll();
    ++d->m_generation;
}

void Terminal::setCursorColor(Rgb c)
{
    d->m_palette.live.cursor = d->m_palette.theme.cursor = c;
    // No row is marked as damaged, since the cells keep their look; only the generation tells the
    // view to repaint.
    ++d->m_generation;
}

// ---- damage ----

Terminal::Damage Terminal::takeDamage()
{
    Grid& g = *d->m_grid;
    Damage out;
    out.full = g.fullDamage();
    if (out.full) {
        // Full damage still lists each row, so a renderer can walk rows without looking at the
        // flag.
        out.rows.resize(size_t(g.rows()));
        for (int r = 0; r < g.rows(); ++r)
            out.rows[size_t(r)] = r;
    } else {
        const auto& dmg = g.damage();
        for (size_t r = 0; r < dmg.size(); ++r)
            if (dmg[r].dirty())
                out.rows.push_back(int(r));
    }
    g.clearDamage();
    return out;
}

uint64_t Terminal::generation() const
{
    return d->m_generation;
}

} // namespace vt
