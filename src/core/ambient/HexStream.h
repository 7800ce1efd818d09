#pragma once
// The hex stream's fake memory dump: lines of eight random bytes as a hex viewer shows them, address,
// bytes and printable characters, one word planted in about one line in four. The address only grows
// from a random 4 KiB page; the list keeps the newest 40 lines.
#include <QColor>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct CyberTheme;

class HexStream {
public:
    static constexpr int bytesPerLine = 8;
    static constexpr int kept = 40;
    static constexpr int seeded = 8;
    static constexpr double rowHeight = 14;
    static constexpr double tickInterval = 0.12;
    static inline const std::array<const char*, 9> words{
        "LEAK", "ICE!", "ROOT", "AUTH", "KEY:", "NODE", "0WN3", "SYNC", "BLKW"};

    explicit HexStream(QRandomGenerator* random = QRandomGenerator::global());

    std::uint64_t address() const { return m_addr; }
    const QStringList& lines() const { return m_lines; }

    // The next line; the address moves on by 8.
    QString next();
    // The first eight lines, when there are none yet.
    void appear();
    // One line more, the oldest dropped beyond 40.
    void tick();

    static QString line(std::uint64_t address, const std::array<std::uint8_t, bytesPerLine>& bytes);
    // Row i of n shown (0 on top): the newest in the second accent, the others in the first, every
    // fourth at full strength and the rest at 65 %.
    static QColor rowColor(const CyberTheme& theme, int i, int n);

private:
    QRandomGenerator* m_random;
    std::uint64_t m_addr;
    QStringList m_lines;
};
