/*
 * Simulates falling columns of glyphs. Stepping moves the heads and must come before the cells are
 * read, because it also creates the columns; the cells are then derived from the head positions
 * without changing state. Glyph choice is computed from position rather than drawn, so reading the
 * cells twice gives the same picture.
 */
#include "core/ambient/RainModel.h"

#include "core/base/Graphemes.h"
#include "core/theme/CyberTheme.h"

#include <algorithm>
#include <cmath>

RainModel::RainModel(double now, QRandomGenerator* random)
    : last(now), glyphs(charset(QStringLiteral("katakana"), {})), m_random(random)
{
}

double RainModel::uniform(double lo, double hi)
{
    return lo + (hi - lo) * m_random->generateDouble();
}

void RainModel::step(int cols, int rows, double now)
{
    cols = std::max(cols, 0);
    // Both vectors are indexed by column and must keep the same length. Heads start up to one
    // panel height above the top, so columns enter staggered.
    if (std::size_t(cols) != drops.size()) {
        drops.assign(std::size_t(cols), 0);
        speeds.assign(std::size_t(cols), 0);
        for (int c = 0; c < cols; ++c) {
            drops[std::size_t(c)] = uniform(-rows, 0);
            speeds[std::size_t(c)] = uniform(8, 22);
        }
    }
    double elapsed = now - last;
    // NaN as well as a clock set back moves nothing.
    if (!(elapsed > 0))
        elapsed = 0;
    // After a 5 s pause the rain moves by 0.2 s only, at most 4.4 rows at speed 1.
    elapsed = std::min(elapsed, maxStep);
    // Set even when the clock went back, so the next step measures from the new time instead of
    // standing still until the old one is reached.
    last = now;
    const double advance = elapsed * speed;
    for (std::size_t i = 0; i < drops.size(); ++i) {
        drops[i] += advance * speeds[i];
        // The last trail glyph is 13 rows behind the head, so the column restarts only once its
        // whole trail has left: with 20 rows, past 34.
        if (drops[i] - (trail + 1) > rows)
            drops[i] = uniform(-10, 0);
    }
}

std::vector<RainModel::Cell> RainModel::cells(int rows) const
{
    std::vector<Cell> out;
    const int n = int(glyphs.size());
    if (n == 0)
        return out;
    for (std::size_t c = 0; c < drops.size(); ++c) {
        // Converting NaN or infinity to int is undefined.
        if (!std::isfinite(drops[c]))
            continue;
        const int h = int(drops[c]); // toward zero: a head at -0.5 is on row 0
        for (int k = 0; k <= trail; ++k) {
            const int r = h - k;
            if (r < 0 || r >= rows)
                continue;
            // A row that passed the check means h is not negative either, so the index is valid.
            // Row 2, column 3, head 5 and 10 glyphs give 52 % 10 = 2; as the head falls one row, a
            // fixed cell moves on by one glyph.
            const int index = (13 * r + 7 * int(c) + h) % n;
            out.push_back({int(c), r, k, index});
        }
    }
    return out;
}

QStringList RainModel::charset(const QString& name, const QString& custom)
{
    if (name == u"binary")
        return Graphemes::split(QStringLiteral("01"));
    if (name == u"hex")
        return Graphemes::split(QStringLiteral("0123456789ABCDEF"));
    if (name == u"latin")
        return Graphemes::split(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+<>"));
    if (name == u"custom") {
        // Custom text made only of whitespace falls back to "01", which keeps the set non-empty.
        QString kept;
        for (const QChar c : custom)
            if (!c.isSpace())
                kept += c;
        return Graphemes::split(kept.isEmpty() ? QStringLiteral("01") : kept);
    }
    return Graphemes::split(QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ0123456789ABCDEF<>/*+"));
}

double RainModel::speedSetting(const QString& text)
{
    QString number = text;
    number.replace(u',', u'.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || std::isnan(value))
        return 1.0;
    return std::clamp(value, 0.25, 4.0);
}

std::uint32_t RainModel::rainColor(const CyberTheme& theme, const QString& name)
{
    if (name == u"accent2")
        return theme.secondary;
    if (name == u"success")
        return theme.ok;
    if (name == u"text")
        return theme.fg;
    if (name == u"failure")
        return theme.alert;
    return theme.primary;
}

int RainModel::fit(double points)
{
    // Catches NaN as well; the cap below keeps the int conversion in range.
    if (!(points > 0))
        return 1;
    return std::max(1, int(std::min(points / cell, 1e6)));
}
