#pragma once
// The network section's short texts for a byte rate, a packet rate and a link speed. Decimal units; the
// C library's fixed-point formatting (halves to the even neighbour, no thousands separators).
#include <QString>
#include <cstdint>

namespace NetFmt {

QString rate(double bytesPerSecond);       // "999 B/s", "1.0 KB/s" … "2000.0 GB/s"
QString pk(double packetsPerSecond);       // "12 pkt/s", "1.0k pkt/s"
QString link(std::uint64_t bitsPerSecond); // "—", "100 Mb/s", "10 Gb/s"

} // namespace NetFmt
