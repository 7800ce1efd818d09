// Printing: the hot path. Plain ASCII in the G0 ASCII set is written a row segment at a time;
// everything else (wide characters, combining marks, DEC graphics, insert mode) goes one by one.
#include "vt/CharWidth.h"
#include "vt/TerminalImpl.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vt {

namespace {
constexpr bool isAsciiPrintable(char32_t c)
{
    return c >= 0x20 && c < 0x7f;
}
// Writes cells for the leading printable ASCII of src[0, most) with the template's colours and
// attributes; returns how many it wrote.
int writeAsciiCells(Cell* dst, const char32_t* src, int most, Cell tmpl)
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
        const __m128i cps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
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
    for (; k < most && isAsciiPrintable(src[k]); ++k) {
        tmpl.cp = src[k];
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
            i += printAscii(p + i, n - i);
            m_lastChar = p[i - 1];
        } else if (m_pendingWrap || m_modes.insert) {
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

// Mixed text on the cursor's row, without printOne's set-up per character. Stops at the end of the
// row, before a wide character that does not fit, and before a run of plain ASCII (printAscii's).
// Returns how many code points it took.
size_t Terminal::Impl::printRow(const char32_t* p, size_t n)
{
    const int cols = m_grid->columns();
    const bool ascii = plainAscii();
    Row& row = cursorRow();
    Cell narrow;
    narrow.fg = m_pen.fg;
    narrow.bg = m_pen.bg;
    narrow.attrs = m_pen.attrs;
    auto penExtra = [&] {
        return m_pen.hasExtra() ? row.penExtra(m_pen.link, m_pen.hasUnderlineColor, m_pen.underlineColor) : 0;
    };
    narrow.extra = penExtra();
    const int first = m_col;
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
            w = charWidth(c);
        }
        if (w == 0) {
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
        row.splitWideAt(col, col + w);
        Cell* cell = row.data() + col;
        cell[0] = narrow;
        cell[0].cp = c;
        if (w == 2) {
            cell[0].attrs |= Attr::Wide;
            cell[1] = narrow;
            cell[1].attrs |= Attr::Spacer;
        }
        col += w;
        m_lastChar = c;
        if (col == cols) {
            ++i;
            break;
        }
    }
    if (col > first || touchedLeft < first)
        touch(m_row, std::max(std::min(touchedLeft, first) - 1, 0), std::min(std::max(col, first + 1), cols) - 1);
    m_col = col;
    if (m_col >= cols) {
        m_col = cols - 1;
        m_pendingWrap = m_modes.autowrap;
    }
    return i;
}

// A new line for text that ran past the right edge: the row is marked as continuing.
void Terminal::Impl::wrapToNextLine()
{
    cursorRow().setWrapped(true);
    index();
    m_col = 0;
    m_pendingWrap = false;
}

// Writes the leading ASCII of p[0, n) a row segment at a time; returns how many it took.
size_t Terminal::Impl::printAscii(const char32_t* p, size_t n)
{
    const int cols = m_grid->columns();
    size_t done = 0;
    while (done < n && isAsciiPrintable(p[done])) {
        if (m_pendingWrap) {
            if (m_modes.autowrap)
                wrapToNextLine();
            else
                m_pendingWrap = false;
        }
        Row& row = cursorRow();
        const int start = m_col;
        const int room = cols - start;
        const int most = int(std::min<size_t>(n - done, size_t(room)));
        Cell tmpl;
        tmpl.fg = m_pen.fg;
        tmpl.bg = m_pen.bg;
        tmpl.attrs = m_pen.attrs;
        tmpl.extra = m_pen.hasExtra() ? row.penExtra(m_pen.link, m_pen.hasUnderlineColor, m_pen.underlineColor) : 0;
        const char32_t* src = p + done;
        row.splitWideAt(start, start); // a wide character whose right half is overwritten
        Cell* c = row.data() + start;
        const int k = writeAsciiCells(c, src, most, tmpl);
        row.dropOrphanSpacer(start + k); // ... or whose left half was
        done += size_t(k);
        if (k == room && !m_modes.autowrap) {
            // Without autowrap everything past the edge lands on the last column: the last one stays.
            size_t last = done;
            while (last < n && isAsciiPrintable(p[last]))
                ++last;
            if (last > done) {
                c[k - 1].cp = p[last - 1];
                done = last;
            }
        }
        touch(m_row, start, start + k - 1);
        m_col = start + k;
        if (m_col >= cols) {
            m_col = cols - 1;
            m_pendingWrap = m_modes.autowrap;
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
    if (w == 0) {
        attachMark(cp);
        return;
    }
    m_lastChar = cp;
    const int cols = m_grid->columns();
    if (w > 1 && cols < 2)
        w = 1; // nowhere to put two cells: keep the character anyway

    if (m_pendingWrap) {
        if (m_modes.autowrap)
            wrapToNextLine();
        else
            m_pendingWrap = false;
    }
    if (w == 2 && m_col == cols - 1) {
        if (m_modes.autowrap) {
            // A wide character never splits: the last cell stays empty and it starts the next row.
            Row& row = cursorRow();
            row.erase(m_col, cols, blank());
            touch(m_row, m_col, cols - 1);
            wrapToNextLine();
        } else {
            m_col = cols - 2;
        }
    }

    Row& row = cursorRow();
    if (m_modes.insert) {
        row.insertCells(m_col, w, blank());
    }
    row.splitWideAt(m_col, m_col + w);
    Cell cell;
    cell.cp = cp;
    cell.fg = m_pen.fg;
    cell.bg = m_pen.bg;
    cell.attrs = m_pen.attrs;
    cell.extra = m_pen.hasExtra() ? row.penExtra(m_pen.link, m_pen.hasUnderlineColor, m_pen.underlineColor) : 0;
    if (w == 2) {
        cell.attrs |= Attr::Wide;
        row[m_col] = cell;
        Cell spacer = cell;
        spacer.cp = 0;
        spacer.attrs = uint16_t((cell.attrs & ~Attr::Wide) | Attr::Spacer);
        row[m_col + 1] = spacer;
    } else {
        row[m_col] = cell;
    }
    touch(m_row, m_col, m_modes.insert ? cols - 1 : m_col + w - 1);
    m_col += w;
    if (m_col >= cols) {
        m_col = cols - 1;
        m_pendingWrap = m_modes.autowrap;
    }
}

// A zero-width character joins the character just printed (the one under the cursor when a wrap
// is pending, else the one to its left; the left half when that is a wide character).
void Terminal::Impl::attachMark(char32_t mark)
{
    int col = m_pendingWrap ? m_col : m_col - 1;
    if (col < 0)
        return;
    Row& row = cursorRow();
    if (row[col].spacer() && col > 0)
        --col;
    row.addMark(col, mark);
    touch(m_row, col, std::min(col + 1, m_grid->columns() - 1));
}

void Terminal::Impl::repeatLast(int n)
{
    if (m_lastChar == 0)
        return;
    const char32_t c = m_lastChar;
    // A huge count ends the same as a screenful plus the remainder of a row: only that much is done.
    const int cols = m_grid->columns();
    const int perRow = std::max(1, cols / std::max(1, charWidth(c)));
    const int screenful = perRow * m_grid->rows();
    n = std::max(n, 1);
    if (n > screenful)
        n = screenful + (n - screenful) % perRow;
    if (isAsciiPrintable(c) && plainAscii() && !m_modes.insert) {
        const std::u32string run(size_t(n), c);
        printAscii(run.data(), run.size());
    } else {
        for (int i = 0; i < n; ++i)
            printOne(c);
    }
}

} // namespace vt
