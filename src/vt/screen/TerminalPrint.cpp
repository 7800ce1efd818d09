// Printing: the hot path. Plain ASCII in the G0 ASCII set is written a row segment at a time;
// everything else (wide characters, combining marks, DEC graphics, insert mode) goes one by one.
#include "vt/screen/TerminalImpl.h"
#include "vt/unicode/CharWidth.h"
#include "vt/unicode/GraphemeBreak.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <utf8proc.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vt {

namespace {
constexpr bool isAsciiPrintable(char32_t c)
{
    return c >= 0x20 && c < 0x7f;
}
// Four code points from src as 32-bit lanes.
#if defined(__SSE2__)
inline __m128i load4(const char32_t* src)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}
inline __m128i load4(const char* src)
{
    int32_t bytes;
    std::memcpy(&bytes, src, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
}
#endif

// Writes cells for the leading printable ASCII of src[0, most) with the template's colours and
// attributes; returns how many it wrote.
template <typename Ch> int writeAsciiCells(Cell* dst, const Ch* src, int most, Cell tmpl)
{
    int k = 0;
#if defined(__SSE2__)
    static_assert(sizeof(Cell) == 16 && offsetof(Cell, cp) == 0 && offsetof(Cell, fg) == 4);
    // Four cells per step: [cp, fg, bg, attrs|extra] built by interleaving the code points with
    // the template, so the loop is four 16-byte stores and no per-cell insert.
    uint32_t words[4];
    std::memcpy(words, &tmpl, sizeof words);
    const __m128i fg = _mm_set1_epi32(int(words[1]));
    const __m128i tail = _mm_set_epi32(int(words[3]), int(words[2]), int(words[3]), int(words[2]));
    const __m128i lo = _mm_set1_epi32(0x1f);
    const __m128i hi = _mm_set1_epi32(0x7f);
    for (; k + 4 <= most; k += 4) {
        const __m128i cps = load4(src + k);
        const __m128i ok = _mm_and_si128(_mm_cmpgt_epi32(cps, lo), _mm_cmplt_epi32(cps, hi));
        if (_mm_movemask_epi8(ok) != 0xffff)
            break;
        const __m128i a = _mm_unpacklo_epi32(cps, fg); // c0 fg c1 fg
        const __m128i b = _mm_unpackhi_epi32(cps, fg); // c2 fg c3 fg
        auto* out = reinterpret_cast<__m128i*>(dst + k);
        _mm_storeu_si128(out + 0, _mm_unpacklo_epi64(a, tail));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi64(a, tail));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi64(b, tail));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi64(b, tail));
    }
#endif
    for (; k < most && isAsciiPrintable(char32_t(src[k])); ++k) {
        tmpl.cp = char32_t(src[k]);
        dst[k] = tmpl;
    }
    return k;
}

} // namespace

void Terminal::Impl::print(std::u32string_view run)
{
    const char32_t* p = run.data();
    const size_t n = run.size();
    const bool fast = plainAscii() && !m_modes.insert;
    size_t i = 0;
    while (i < n) {
        if (fast && isAsciiPrintable(p[i])) {
            i += printAsciiRun(p + i, n - i);
            m_lastChar = m_clusterPrev = p[i - 1];
            m_clusterState = 0;
        } else if (m_cursor.pendingWrap || m_modes.insert || !m_fastText) {
            printOne(p[i]);
            ++i;
        } else {
            const size_t k = printRow(p + i, n - i);
            if (k == 0) {
                printOne(p[i]); // a wide character that has to wrap first
                ++i;
            }
            i += k;
        }
    }
}

// Plain ASCII straight from the parser's input: no widening to code points on the way to the cells.
// Short runs between escape sequences (colour changes, cursor moves) are most of these calls, so
// a run that fits on the cursor's row, with no wrap pending and a pen without extras, is written
// here directly; it must leave the cells printAsciiRun() would.
void Terminal::Impl::printAscii(std::string_view run)
{
    const int n = int(run.size());
    const int cols = m_grid->columns();
    const int start = m_cursor.col;
    if (n == 0 || n > cols - start || m_cursor.pendingWrap || !plainAscii() || m_modes.insert || m_pen.hasExtra()) {
        printAsciiElsewhere(run);
        return;
    }
    Row& row = cursorRow();
    Cell tmpl;
    tmpl.fg = m_pen.fg;
    tmpl.bg = m_pen.bg;
    tmpl.attrs = m_pen.attrs;
    row.splitWideAt(start, start);
    Cell* c = row.data() + start;
    if (n >= 8) {
        writeAsciiCells(c, run.data(), n, tmpl);
    } else {
        for (int k = 0; k < n; ++k) {
            tmpl.cp = static_cast<unsigned char>(run[size_t(k)]);
            c[k] = tmpl;
        }
    }
    row.dropOrphanSpacer(start + n);
    touch(m_cursor.row, start, start + n - 1);
    m_lastChar = m_clusterPrev = static_cast<unsigned char>(run[size_t(n - 1)]);
    m_clusterState = 0;
    m_cursor.col = start + n;
    if (m_cursor.col >= cols) {
        m_cursor.col = cols - 1;
        m_cursor.pendingWrap = m_modes.autowrap;
    }
}

// The rest of printAscii(): wrapping runs, a pen with extras, a charset or insert mode.
void Terminal::Impl::printAsciiElsewhere(std::string_view run)
{
    const size_t n = run.size();
    size_t done = 0;
    if (plainAscii() && !m_modes.insert) {
        done = printAsciiRun(run.data(), n);
        if (done > 0) {
            m_lastChar = m_clusterPrev = static_cast<unsigned char>(run[done - 1]);
            m_clusterState = 0;
        }
    }
    char32_t wide[256];
    while (done < n) {
        const size_t k = std::min(n - done, std::size(wide));
        std::transform(run.data() + done, run.data() + done + k, wide,
                       [](char c) { return char32_t(static_cast<unsigned char>(c)); });
        print(std::u32string_view(wide, k));
        done += k;
    }
}

// charWidth() for the first two planes (all scripts in use and the emoji), two bits a code point,
// filled from it on first use: printRow() looks widths up inline rather than calling out for
// every character.
constexpr char32_t kWidthTableEnd = 0x20000;
const uint8_t* widthTable()
{
    static const std::unique_ptr<uint8_t[]> table = [] {
        auto t = std::make_unique<uint8_t[]>(kWidthTableEnd / 4);
        for (char32_t c = 0; c < kWidthTableEnd; ++c)
            t[c / 4] = uint8_t(t[c / 4] | (charWidth(c) << (c % 4 * 2)));
        return t;
    }();
    return table.get();
}

namespace {

// Code points that may join a grapheme cluster with their neighbour, one bit each for the first two
// planes. Every pair that UAX #29 keeps together has at least one of them; between two others
// there is always a boundary, so text without them never asks utf8proc.
bool graphemeSensitive(char32_t c)
{
    switch (graphemeClass(c)) {
    case UTF8PROC_BOUNDCLASS_OTHER:
    case UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC:
    case UTF8PROC_BOUNDCLASS_LV:
    case UTF8PROC_BOUNDCLASS_LVT:
        return false;
    default:
        return true;
    }
}

const uint8_t* graphemeTable()
{
    static const std::unique_ptr<uint8_t[]> table = [] {
        auto t = std::make_unique<uint8_t[]>(kWidthTableEnd / 8);
        for (char32_t c = 0; c < kWidthTableEnd; ++c)
            t[c / 8] = uint8_t(t[c / 8] | (graphemeSensitive(c) << (c % 8)));
        return t;
    }();
    return table.get();
}

inline bool mayJoin(const uint8_t* table, char32_t c)
{
    return c < kWidthTableEnd ? (table[c / 8] >> (c % 8)) & 1 : graphemeSensitive(c);
}

// Bases that VS16 turns into a two-cell emoji: pictographs, regional indicators and keycap bases.
bool emojiBase(char32_t c)
{
    if (c == U'#' || c == U'*' || (c >= U'0' && c <= U'9'))
        return true;
    const int bc = graphemeClass(c);
    return bc == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC || bc == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR;
}

} // namespace

// Mixed text on the cursor's row, without printOne's set-up per character. Stops at the end of the
// row, before a wide character that does not fit, and before a run of plain ASCII (printAsciiRun's).
// Code points that may join a grapheme cluster are handled here too, as printOne() would.
// Returns how many code points it took.
size_t Terminal::Impl::printRow(const char32_t* p, size_t n)
{
    const int cols = m_grid->columns();
    const bool ascii = plainAscii();
    const uint8_t* const widths = widthTable();
    // Code points that may join a cluster ask where the boundaries are.
    const uint8_t* const joins = m_modes.graphemeClusters ? graphemeTable() : nullptr;
    Row& row = cursorRow();
    Cell narrow;
    narrow.fg = m_pen.fg;
    narrow.bg = m_pen.bg;
    narrow.attrs = m_pen.attrs;
    auto penExtra = [&] {
        return m_pen.hasExtra() ? row.penExtra(m_pen.link, m_pen.hasUnderlineColor, m_pen.underlineColor) : 0;
    };
    narrow.extra = penExtra();
    const int first = m_cursor.col;
    int col = first;
    int touchedLeft = first;
    size_t i = 0;
    for (; i < n; ++i) {
        char32_t c = p[i];
        int w = 1;
        if (c < 0x7f) {
            if (c < 0x20)
                continue;
            if (ascii && i > 0 && i + 3 < n && isAsciiPrintable(p[i + 1]) && isAsciiPrintable(p[i + 2]) &&
                isAsciiPrintable(p[i + 3]))
                break;
            if (!ascii)
                c = mapCharset(c);
            if (c >= 0x7f)
                w = charWidth(c);
        } else {
            if (c < 0xa0)
                continue; // C1 controls never reach the grid
            w = c < kWidthTableEnd ? (widths[c / 4] >> (c % 4 * 2)) & 3 : charWidth(c);
        }
        bool newCluster = true; // the boundary state starts over after c
        if (joins && (mayJoin(joins, c) || (m_clusterPrev != 0 && mayJoin(joins, m_clusterPrev)))) {
            // printOne()'s steps for such a code point, with the cursor at col and no wrap pending.
            const int32_t stateBefore = m_clusterState;
            if (m_clusterPrev == 0) {
                m_clusterState = 0;
            } else if (joinsCluster(c)) {
                if (col > first)
                    row.dropOrphanSpacer(col); // as the run would leave it before extendCluster()
                col = extendClusterAt(row, col, c, w);
                narrow.extra = penExtra(); // the side table may have been compacted
                if (col == cols) {
                    ++i;
                    break;
                }
                continue;
            }
            if (w == 0) {
                m_lastChar = 0;
                m_clusterPrev = 0;
                if (col > 0) {
                    int target = col - 1;
                    if (row[target].spacer() && target > 0)
                        --target;
                    row.addMark(target, c);
                    touch(m_cursor.row, target, std::min(target + 1, cols - 1));
                    narrow.extra = penExtra();
                }
                continue;
            }
            if (w > 1 && cols < 2)
                w = 1;
            if (col + w > cols) {
                m_clusterState = stateBefore; // printOne() asks again after the wrap
                break;
            }
            newCluster = false; // joinsCluster() has set the state c leaves
        } else if (w == 0) {
            m_lastChar = 0; // a mark is never repeated, nor its base once it has one
            if (col == 0)
                continue; // nothing before it to join
            int target = col - 1;
            if (row[target].spacer() && target > 0)
                --target;
            row.addMark(target, c);
            touchedLeft = std::min(touchedLeft, target);
            narrow.extra = penExtra(); // the side table may have been compacted
            continue;
        }
        if (w > 1 && cols < 2)
            w = 1;
        if (col + w > cols)
            break;
        // Only the run's edges can cut a wide character in two: the left one here, before the first
        // cell is written (a mark before it still joins the old cell), the right one after the loop.
        if (col == first)
            row.splitWideAt(col, col);
        Cell* cell = row.data() + col;
        cell[0] = narrow;
        cell[0].cp = c;
        if (w == 2) {
            cell[0].attrs |= Attr::Wide;
            cell[1] = narrow;
            cell[1].attrs |= Attr::Spacer;
        }
        col += w;
        m_lastChar = m_clusterPrev = c;
        if (newCluster)
            m_clusterState = 0;
        if (col == cols) {
            ++i;
            break;
        }
    }
    if (col > first)
        row.dropOrphanSpacer(col);
    if (col > first || touchedLeft < first)
        touch(m_cursor.row, std::max(std::min(touchedLeft, first) - 1, 0),
              std::min(std::max(col, first + 1), cols) - 1);
    m_cursor.col = col;
    if (m_cursor.col >= cols) {
        m_cursor.col = cols - 1;
        m_cursor.pendingWrap = m_modes.autowrap;
    }
    return i;
}

// A new line for text that ran past the right edge: the row is marked as continuing.
void Terminal::Impl::wrapToNextLine()
{
    cursorRow().setWrapped(true);
    index();
    m_cursor.col = 0;
    m_cursor.pendingWrap = false;
}

// Writes the leading ASCII of p[0, n) a row segment at a time; returns how many it took.
template <typename Ch> size_t Terminal::Impl::printAsciiRun(const Ch* p, size_t n)
{
    const int cols = m_grid->columns();
    size_t done = 0;
    while (done < n && isAsciiPrintable(char32_t(p[done]))) {
        if (m_cursor.pendingWrap) {
            if (m_modes.autowrap)
                wrapToNextLine();
            else
                m_cursor.pendingWrap = false;
        }
        Row& row = cursorRow();
        const int start = m_cursor.col;
        const int room = cols - start;
        const int most = int(std::min<size_t>(n - done, size_t(room)));
        Cell tmpl;
        tmpl.fg = m_pen.fg;
        tmpl.bg = m_pen.bg;
        tmpl.attrs = m_pen.attrs;
        tmpl.extra = m_pen.hasExtra() ? row.penExtra(m_pen.link, m_pen.hasUnderlineColor, m_pen.underlineColor) : 0;
        const Ch* src = p + done;
        row.splitWideAt(start, start); // a wide character whose right half is overwritten
        Cell* c = row.data() + start;
        const int k = writeAsciiCells(c, src, most, tmpl);
        row.dropOrphanSpacer(start + k); // ... or whose left half was
        done += size_t(k);
        if (k == room && !m_modes.autowrap) {
            // Without autowrap everything past the edge lands on the last column: the last one stays.
            size_t last = done;
            while (last < n && isAsciiPrintable(char32_t(p[last])))
                ++last;
            if (last > done) {
                c[k - 1].cp = char32_t(p[last - 1]);
                done = last;
            }
        }
        touch(m_cursor.row, start, start + k - 1);
        m_cursor.col = start + k;
        if (m_cursor.col >= cols) {
            m_cursor.col = cols - 1;
            m_cursor.pendingWrap = m_modes.autowrap;
        }
    }
    return done;
}

void Terminal::Impl::printOne(char32_t cp)
{
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0))
        return; // controls never reach the grid
    cp = mapCharset(cp);
    int w = charWidth(cp);
    if (m_clusterPrev == 0) {
        m_clusterState = 0; // nothing to join: a cluster starts, whatever the last one left
    } else if (m_modes.graphemeClusters && joinsCluster(cp)) {
        extendCluster(cp, w);
        return;
    }
    if (w == 0) {
        m_lastChar = 0;
        m_clusterPrev = 0;
        attachMark(cp);
        return;
    }
    m_lastChar = m_clusterPrev = cp;
    const int cols = m_grid->columns();
    if (w > 1 && cols < 2)
        w = 1; // nowhere to put two cells: keep the character anyway

    if (m_cursor.pendingWrap) {
        if (m_modes.autowrap)
            wrapToNextLine();
        else
            m_cursor.pendingWrap = false;
    }
    if (w == 2 && m_cursor.col == cols - 1) {
        if (m_modes.autowrap) {
            // A wide character never splits: the last cell stays empty and it starts the next row.
            Row& row = cursorRow();
            row.erase(m_cursor.col, cols, blank());
            touch(m_cursor.row, m_cursor.col, cols - 1);
            wrapToNextLine();
        } else {
            m_cursor.col = cols - 2;
        }
    }

    Row& row = cursorRow();
    if (m_modes.insert) {
        row.insertCells(m_cursor.col, w, blank());
    }
    row.splitWideAt(m_cursor.col, m_cursor.col + w);
    Cell cell;
    cell.cp = cp;
    cell.fg = m_pen.fg;
    cell.bg = m_pen.bg;
    cell.attrs = m_pen.attrs;
    cell.extra = m_pen.hasExtra() ? row.penExtra(m_pen.link, m_pen.hasUnderlineColor, m_pen.underlineColor) : 0;
    if (w == 2) {
        cell.attrs |= Attr::Wide;
        row[m_cursor.col] = cell;
        Cell spacer = cell;
        spacer.cp = 0;
        spacer.attrs = uint16_t((cell.attrs & ~Attr::Wide) | Attr::Spacer);
        row[m_cursor.col + 1] = spacer;
    } else {
        row[m_cursor.col] = cell;
    }
    touch(m_cursor.row, m_cursor.col, m_modes.insert ? cols - 1 : m_cursor.col + w - 1);
    m_cursor.col += w;
    if (m_cursor.col >= cols) {
        m_cursor.col = cols - 1;
        m_cursor.pendingWrap = m_modes.autowrap;
    }
}

// A zero-width character joins the character just printed (the one under the cursor when a wrap
// is pending, else the one to its left; the left half when that is a wide character).
void Terminal::Impl::attachMark(char32_t mark)
{
    int col = m_cursor.pendingWrap ? m_cursor.col : m_cursor.col - 1;
    if (col < 0)
        return;
    Row& row = cursorRow();
    if (row[col].spacer() && col > 0)
        --col;
    row.addMark(col, mark);
    touch(m_cursor.row, col, std::min(col + 1, m_grid->columns() - 1));
}

// Whether cp continues the cluster printed last (UAX #29). Plain ASCII always starts a new one, so
// its fast paths never ask.
bool Terminal::Impl::joinsCluster(char32_t cp)
{
    const uint8_t* const table = graphemeTable();
    if (cp < 0x80 || !(mayJoin(table, cp) || mayJoin(table, m_clusterPrev))) {
        m_clusterState = 0;
        return false;
    }
    return !graphemeBreak(m_clusterPrev, cp, &m_clusterState);
}

// cp joins the cell of the cluster printed last and is kept with it, beside its combining marks. A
// cluster takes as many cells as its code points together (at most two), as wcswidth() counts them, so
// a spacing vowel sign after a narrow letter ("कि") makes it two wide like a wide cp (an emoji
// modifier, a second regional indicator, a pictograph after ZWJ) does; VS16 after an emoji base makes it
// two wide too. At the right edge there is no room to grow.
void Terminal::Impl::extendCluster(char32_t cp, int width)
{
    const int cols = m_grid->columns();
    const int cursor = m_cursor.pendingWrap ? m_cursor.col + 1 : m_cursor.col;
    const int col = extendClusterAt(cursorRow(), cursor, cp, width);
    if (col == cursor)
        return; // not widened: the cursor stays
    m_cursor.col = col;
    m_cursor.pendingWrap = false;
    if (m_cursor.col >= cols) {
        m_cursor.col = cols - 1;
        m_cursor.pendingWrap = m_modes.autowrap;
    }
}

// extendCluster() on the cursor's row with the cursor at `cursor` (the cell after the cluster's last)
// and no wrap pending; returns where the cursor goes.
int Terminal::Impl::extendClusterAt(Row& row, int cursor, char32_t cp, int width)
{
    m_lastChar = 0;
    m_clusterPrev = cp;
    int col = cursor - 1;
    if (col < 0)
        return cursor;
    if (row[col].spacer() && col > 0)
        --col;
    row.addMark(col, cp);
    const int cols = m_grid->columns();
    Cell& base = row[col];
    const bool widen = !base.wide() && (width > 0 || (cp == 0xFE0F && emojiBase(base.cp)));
    if (!widen || col + 1 >= cols) {
        touch(m_cursor.row, col, std::min(col + 1, cols - 1));
        return cursor;
    }
    row.splitWideAt(col + 1, col + 2);
    base.attrs |= Attr::Wide;
    Cell spacer = base;
    spacer.cp = 0;
    spacer.attrs = uint16_t((base.attrs & ~Attr::Wide) | Attr::Spacer);
    const CellExtra* e = row.extra(col);
    spacer.extra =
        e && (e->link || e->hasUnderlineColor) ? row.penExtra(e->link, e->hasUnderlineColor, e->underlineColor) : 0;
    row[col + 1] = spacer;
    touch(m_cursor.row, col, col + 1);
    return col + 2;
}

void Terminal::Impl::repeatLast(char32_t c, int n)
{
    if (c == 0)
        return;
    // A huge count ends the same as a screenful plus the remainder of a row: only that much is done.
    const int cols = m_grid->columns();
    const int perRow = std::max(1, cols / std::max(1, charWidth(c)));
    const int screenful = perRow * m_grid->rows();
    n = std::max(n, 1);
    if (n > screenful)
        n = screenful + (n - screenful) % perRow;
    if (isAsciiPrintable(c) && plainAscii() && !m_modes.insert) {
        const std::string run(size_t(n), static_cast<char>(c));
        printAsciiRun(run.data(), run.size());
    } else {
        for (int i = 0; i < n; ++i) {
            m_clusterPrev = 0; // repeated characters never join each other
            printOne(c);
        }
    }
    m_clusterPrev = 0;
}

} // namespace vt
