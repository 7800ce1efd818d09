#pragma once
// Copies rows of a vt::Terminal into a ScreenSnapshot, resolving colours on the way. The caller holds
// the terminal's lock for the whole copy.
#include "ui/render/ScreenSnapshot.h"

#include <array>

class SnapshotBuilder {
public:
    explicit SnapshotBuilder(const vt::Terminal& terminal);

    // Copies the row `abs` (blank when it is not kept) into `out`, `columns` cells wide.
    void copyRow(vt::AbsRow abs, int columns, SnapshotRow& out) const;

    // The default colours of the snapshot (reverse video applied) and the cursor.
    void copyColors(ScreenSnapshot& out) const;

    QRgb resolve(vt::Color c, bool foreground) const;

private:
    const vt::Terminal& m_term;
    std::array<QRgb, 256> m_palette{};
    QRgb m_fg = 0, m_bg = 0;
    bool m_hasSelection = false;
};
