/*
 * Copies terminal rows into a snapshot and turns their colours into plain RGB values. The
 * constructor caches the palette, the default colours and whether a selection exists; copyRow()
 * and copyColors() use those while still reading cells, marks, links and the cursor colour from
 * the terminal. A later palette or reverse video change does not reach an existing builder, so
 * each copy needs a fresh one.
 */
#include "ui/render/SnapshotBuilder.h"

namespace {
QRgb toQRgb(vt::Terminal::Rgb c)
{
    return qRgb(c.r, c.g, c.b);
}

QRgb blend(QRgb a, QRgb b, int alpha256)
{
    // alpha256 is the weight of the first colour out of 256: at 128, channels 200 and 100 give
    // (25600 + 12800) >> 8 = 150.
    auto mix = [&](int x, int y) { return (x * alpha256 + y * (256 - alpha256)) >> 8; };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}
} // namespace

SnapshotBuilder::SnapshotBuilder(const vt::Terminal& terminal) : m_term(terminal)
{
    for (int i = 0; i < 256; ++i)
        m_palette[size_t(i)] = toQRgb(terminal.paletteColor(i));
    m_fg = toQRgb(terminal.defaultForeground());
    m_bg = toQRgb(terminal.defaultBackground());
    // Swapping the cached defaults reverses every default-coloured cell through resolve(), while
    // indexed and RGB colours stay as they are.
    if (terminal.modes().reverseVideo)
        std::swap(m_fg, m_bg);
    m_hasSelection = terminal.hasSelection();
}

QRgb SnapshotBuilder::resolve(vt::Color c, bool foreground) const
{
    switch (c.kind()) {
    case vt::Color::Indexed:
        return m_palette[c.index()];
    case vt::Color::Rgb:
        return qRgb(c.r(), c.g(), c.b());
    default:
        return foreground ? m_fg : m_bg;
    }
}

void SnapshotBuilder::copyColors(ScreenSnapshot& out) const
{
    out.foreground = m_fg;
    out.background = m_bg;
    out.cursorColor = toQRgb(m_term.cursorColor());
}

void SnapshotBuilder::copyRow(vt::AbsRow abs, int columns, SnapshotRow& out) const
{
    out.row = abs;
    out.clusters.clear();
    // Every column starts as a default blank, so those past the stored cells need no further work.
    // A negative width gives an empty row.
    out.cells.assign(size_t(std::max(columns, 0)), SnapshotCell{0, m_fg, m_bg, m_fg, 0, 0, true, false, false});
    const std::vector<vt::Cell> cells = m_term.rowCells(abs);
    const int n = std::min(columns, int(cells.size()));
    for (int col = 0; col < n; ++col) {
        const vt::Cell& c = cells[size_t(col)];
        SnapshotCell& s = out.cells[size_t(col)];
        s.cp = c.cp;
        s.attrs = c.attrs;
        QRgb fg = resolve(c.fg, true);
        QRgb bg = resolve(c.bg, false);
        bool bgDefault = c.bg.kind() == vt::Color::Default;
        // The background is now the former ink, so it must be painted even when the cell used
        // default colours.
        if (c.attrs & vt::Attr::Inverse) {
            std::swap(fg, bg);
            bgDefault = false;
        }
        // Dimming comes after the inverse swap so that the ink fades towards the background
        // actually shown.
        if (c.attrs & vt::Attr::Dim)
            fg = blend(fg, bg, 128);
        s.fg = fg;
        s.bg = bg;
        s.bgIsDefault = bgDefault;
        s.underline = fg;
        if (c.extra != 0) {
            if (c.underline() != vt::UnderlineStyle::None)
                if (auto u = m_term.underlineColorAt(abs, col))
                    s.underline = resolve(*u, true);
            const std::u32string marks = m_term.combiningAt(abs, col);
            // The stored number is 16 bits wide with 0 meaning none, so a row holds at most 65535
            // clusters. Beyond that a cell keeps its bare character.
            if (!marks.empty() && out.clusters.size() < 0xffff) {
                std::u32string all(1, c.cp ? c.cp : U' ');
                all += marks;
                out.clusters.push_back(QString::fromStdU32String(all));
                s.cluster = uint16_t(out.clusters.size());
            }
            s.link = m_term.hyperlinkAt(abs, col).has_value();
        }
        s.selected = m_hasSelection && m_term.isSelected(abs, col);
    }
    // Selected blanks past the row's stored cells still show the selection.
    if (m_hasSelection)
        for (int col = n; col < columns; ++col)
            out.cells[size_t(col)].selected = m_term.isSelected(abs, col);
}
