/*
 * Ranks the offered text types, gathers the chosen one's bytes up to a bound and works out when
 * waiting must stop. Text remembers whether anything was left out, which tells chunk() to stop and
 * decoded() to trim a split character. Drain counts only bytes and time, since its content is not
 * kept.
 */
#include "platform/ClipboardTransfer.h"

#include <algorithm>

namespace ClipboardTransfer {

namespace {

// The bytes of a cut text up to the last whole UTF-8 sequence.
void dropPartialSequence(QByteArray& bytes)
{
    qsizetype start = bytes.size();
    for (int back = 0; back < 4 && start > 0; ++back) {
        const auto byte = uchar(bytes[start - 1]);
        --start;
        if ((byte & 0xC0) != 0x80) {
            // The lead byte gives the sequence's full length: a text ending in E2 82 needs 3 bytes
            // but has 2, so both are dropped, while E2 82 AC stays.
            const int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (start + length > bytes.size())
                bytes.truncate(start);
            return;
        }
    }
}

} // namespace

std::optional<TextTarget> textTarget(const QStringList& offered)
{
    static const QStringList order{QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
                                   QStringLiteral("text/plain"), QStringLiteral("STRING")};
    std::optional<TextTarget> best;
    qsizetype bestRank = order.size();
    for (qsizetype i = 0; i < offered.size(); ++i) {
        const qsizetype rank = order.indexOf(offered[i]);
        if (rank >= 0 && rank < bestRank) {
            bestRank = rank;
            best = TextTarget{i, offered[i] == QLatin1String("STRING")};
        }
    }
    return best;
}

qint64 deadline(qint64 started, qint64 heard, const Limits& limits)
{
    // Each answer extends the wait, but not past the look's own limit: with the defaults, started
    // 0 and heard 9000 give 10000, not 11000.
    return std::min(heard + limits.answerMs, started + limits.lookMs);
}

void Text::keep(const char* data, qsizetype length, qsizetype after)
{
    const qsizetype room = wanted();
    // An answer may hold more than it announced or than is kept: what is beyond the bound is never read.
    m_kept.append(data, std::clamp<qsizetype>(length, 0, room));
    m_cut = m_cut || after > 0 || length > room;
}

void Text::whole(const char* data, qsizetype length, qsizetype after)
{
    keep(data, length, after);
}

Text::Then Text::chunk(const char* data, qsizetype length, qsizetype after)
{
    // Once the bound is exactly filled, a chunk can come with length 0 and `after` above 0; that
    // is more text, not the end.
    if (length <= 0 && after <= 0)
        return Then::ended;
    keep(data, length, after);
    return m_cut ? Then::enough : Then::more;
}

QString Text::decoded(bool latin1) const
{
    if (latin1)
        return QString::fromLatin1(m_kept);
    if (!m_cut)
        return QString::fromUtf8(m_kept);
    QByteArray bytes = m_kept;
    dropPartialSequence(bytes);
    return QString::fromUtf8(bytes);
}

bool Drain::chunk(qsizetype bytes, qint64 now, const Limits& limits)
{
    if (bytes <= 0)
        return false;
    m_bytes += bytes;
    m_heard = now;
    return m_bytes < limits.drainBytes && now - m_started < limits.drainMs;
}

bool Drain::expired(qint64 now, const Limits& limits) const
{
    // Silence counts from the last non-empty chunk and total time from the start, so a steady
    // trickle still ends at drainMs.
    return now - m_heard >= limits.answerMs || now - m_started >= limits.drainMs;
}

} // namespace ClipboardTransfer
