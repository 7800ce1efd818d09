/*
 * Builds random bytes into hex-viewer lines and keeps a scrolling list of them. Seeding and
 * ticking share one line maker, so both advance the same address and generator. Only the
 * generator's pointer is kept, so it must outlive the object.
 */
#include "core/ambient/HexStream.h"

#include "core/theme/CyberTheme.h"

#include <algorithm>

// The start is page-aligned, from 0x7FF00000 up to 0x7FFFF000.
HexStream::HexStream(QRandomGenerator* random)
    : m_random(random), m_addr(0x7FF00000ULL + 4096ULL * random->bounded(256U))
{
}

QString HexStream::next()
{
    std::array<std::uint8_t, bytesPerLine> bytes{};
    for (auto& byte : bytes)
        byte = std::uint8_t(m_random->bounded(256U));
    // A planted word overwrites bytes 2 to 5 after all eight are drawn, so an entry in words needs
    // at least four characters.
    if (m_random->bounded(4U) == 0) {
        const char* word = words[m_random->bounded(std::uint32_t(words.size()))];
        for (int i = 0; i < 4; ++i)
            bytes[std::size_t(2 + i)] = std::uint8_t(word[i]);
    }
    const QString made = line(m_addr, bytes);
    m_addr += bytesPerLine;
    return made;
}

void HexStream::appear()
{
    if (!m_lines.isEmpty())
        return;
    for (int i = 0; i < seeded; ++i)
        m_lines << next();
}

void HexStream::tick()
{
    m_lines << next();
    if (m_lines.size() > kept)
        m_lines.remove(0, m_lines.size() - kept);
}

QString HexStream::line(std::uint64_t address, const std::array<std::uint8_t, bytesPerLine>& bytes)
{
    QString out = QString::asprintf("%08llx  ", static_cast<unsigned long long>(address));
    QString text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += u' ';
        out += QString::asprintf("%02x", unsigned(bytes[i]));
        // Bytes outside printable ASCII become dots, so the text column stays one character per
        // byte.
        text += bytes[i] >= 32 && bytes[i] <= 126 ? QChar(char16_t(bytes[i])) : QChar(u'.');
    }
    return out + QStringLiteral("  |") + text + u'|';
}

QColor HexStream::rowColor(const CyberTheme& theme, int i, int n)
{
    if (i == n - 1)
        return CyberTheme::color(theme.secondary);
    return CyberTheme::color(theme.primary, i % 4 == 0 ? 1.0 : 0.65);
}
