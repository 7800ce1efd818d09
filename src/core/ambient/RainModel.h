#pragma once
// The matrix rain's fall state: one head position and one speed per column, stepped by the frame clock.
// Purely decorative, so its numbers come from a plain random generator the owner hands in (the system's
// by default; tests seed their own).
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct CyberTheme;

class RainModel {
public:
    static constexpr int trail = 13;       // glyphs behind the head
    static constexpr double cell = 12;     // points per row and column
    static constexpr double maxStep = 0.2; // seconds one frame may move the rain

    // One glyph on show: its column and row, its place in the trail (0 is the head) and which glyph.
    struct Cell {
        int col = 0;
        int row = 0;
        int k = 0;
        int glyph = 0;
    };

    explicit RainModel(double now, QRandomGenerator* random = QRandomGenerator::global());

    std::vector<double> drops;  // head row per column; negative is above the panel
    std::vector<double> speeds; // rows per second per column
    double last = 0;            // seconds of the previous step
    QStringList glyphs;
    double speed = 1.0;

    // A new column count rebuilds every column; the elapsed time is capped at maxStep and a clock that
    // went back moves nothing.
    void step(int cols, int rows, double now);

    // The glyphs of the last step's columns that fall within `rows` rows, heads first within a column.
    std::vector<Cell> cells(int rows) const;

    // Whole grapheme clusters, never empty; unknown names (case matters) give the katakana set.
    static QStringList charset(const QString& name, const QString& custom);
    // "speed": "," as a decimal point, 1 when it is no number, within 0.25…4.
    static double speedSetting(const QString& text);
    // "color": accent2, success, text, failure; accent and anything else is the primary colour.
    static std::uint32_t rainColor(const CyberTheme& theme, const QString& name);
    // Opacity of trail glyph k (1…13); the head is drawn opaque in the text colour.
    static double trailOpacity(int k) { return 1.0 - k / 14.0; }
    // Columns or rows of 12 points that fit, at least one.
    static int fit(double points);

private:
    double uniform(double lo, double hi);

    QRandomGenerator* m_random;
};
