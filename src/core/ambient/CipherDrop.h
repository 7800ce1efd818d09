#pragma once
// The cipher drop's live state: the line on show, the bag it came from, the "COPIED" flash and the time
// since the line changed. Ticks come every 0.5 s while the slot may run; the owner copies the line.
#include "core/ambient/CipherDropLines.h"

#include <QRandomGenerator>
#include <QStringList>
#include <optional>

class CipherDrop {
public:
    static constexpr double tickInterval = 0.5;
    static constexpr int flashTicks = 3;
    static inline const QString copiedFlash = QStringLiteral("COPIED");

    explicit CipherDrop(QRandomGenerator* random = QRandomGenerator::global());

    std::optional<CipherDropLines::Bag> bag;
    QString line;
    QString flash;
    int flashLeft = 0;
    double elapsed = 0;

    // A new bag over `lines` (a list that differs from the last one), then a line from it at once.
    void useLines(const QStringList& lines);
    // The next line of the bag (a new bag over the last lines when there is none); the count restarts.
    void advance();
    // The line was copied: "COPIED" for three ticks.
    void copied();
    // One tick of 0.5 s with the current interval; a new line once the interval has passed.
    void tick(double interval);

    const QStringList& lines() const { return m_lines; }

private:
    QRandomGenerator* m_random;
    QStringList m_lines;
};
