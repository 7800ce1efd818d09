// Plays owners of the X clipboard against the reader's bookkeeping (ClipboardTransfer): owners that answer
// in one piece, in increments, with more than is kept, or never, with any bytes, chunk sizes and pauses.
// Whatever the owner does, a look keeps a prefix of what it sent and no more than its bound, ends within a
// bounded number of answers and within its time, cuts no UTF-8 sequence in two, and a leftover transfer
// stops within its bytes and its time.
#include "platform/ClipboardTransfer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    unsigned byte() { return m_at < m_size ? m_data[m_at++] : 0u; }
    unsigned word() { return byte() << 8 | byte(); }
    QByteArray rest() const
    {
        return QByteArray(reinterpret_cast<const char*>(m_data + std::min(m_at, m_size)),
                          qsizetype(m_size - std::min(m_at, m_size)));
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

bool validUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The kept text is the beginning of what was sent (`sent` of the owner's `whole` text so far), cut only
// when more was sent, and decoded to whole sequences only when the owner's text is UTF-8.
void checkKept(const ClipboardTransfer::Text& text, qsizetype sent, const QByteArray& whole, qsizetype bound)
{
    require(text.size() <= bound && text.size() <= sent);
    require(text.cut() == (sent > text.size()));
    if (validUtf8(whole)) {
        const QByteArray back = text.decoded(false).toUtf8();
        require(whole.startsWith(back));
        require(text.size() - back.size() < 4);
        require(text.cut() || back.size() == text.size());
    }
    require(text.decoded(true).size() == text.size());
}

void playLook(Input& in)
{
    using ClipboardTransfer::Text;
    ClipboardTransfer::Limits limits;
    const unsigned kind = in.byte() % 4;
    limits.textBytes = 1 + qsizetype(in.byte()) * 3;
    const qsizetype chunk = 1 + qsizetype(in.word() % 512);
    const qint64 pause = qint64(in.word() % 4000);
    const QByteArray owned = in.rest();
    Text text(limits.textBytes);
    QByteArray sent = owned;
    if (kind == 2) // more than is ever kept
        sent = owned.repeated(int(limits.textBytes / std::max<qsizetype>(1, owned.size())) + 2) + "x";

    qint64 now = 0;
    qint64 heard = 0;
    switch (kind) {
    case 0: { // in one piece: the reader reads what it keeps and is told how much was left
        const qsizetype read = std::min(sent.size(), text.wanted());
        text.whole(sent.constData(), read, sent.size() - read);
        checkKept(text, sent.size(), sent, limits.textBytes);
        return;
    }
    case 1:
    case 2: { // in increments: each chunk once the one before is deleted, then the empty one
        qsizetype offset = 0;
        int answers = 0;
        while (true) {
            now += pause;
            if (now >= ClipboardTransfer::deadline(0, heard, limits)) {
                // The owner was too slow: what came is what the look keeps.
                require(text.size() <= limits.textBytes && text.size() <= offset);
                return;
            }
            heard = now;
            const qsizetype size = std::min(chunk, sent.size() - offset);
            // A chunk may hold more than the reader asks for; it asks for what it still keeps.
            const qsizetype read = std::min(size, text.wanted() + 3);
            const Text::Then then = text.chunk(sent.constData() + offset, read, size - read);
            offset += size;
            ++answers;
            require(answers <= limits.textBytes + 2);
            if (then == Text::Then::more)
                continue;
            if (then == Text::Then::ended)
                require(offset == sent.size() && !text.cut());
            checkKept(text, offset, sent, limits.textBytes);
            return;
        }
    }
    default: { // never: the look gives up at the first answer's limit
        require(ClipboardTransfer::deadline(0, 0, limits) == limits.answerMs);
        require(text.isEmpty() && !text.cut());
        return;
    }
    }
}

// A leftover transfer that never ends: it is let go within its bytes and its time.
void playDrain(Input& in)
{
    ClipboardTransfer::Limits limits;
    limits.drainBytes = 1 + qsizetype(in.word());
    limits.drainMs = 1 + qint64(in.word());
    const qint64 started = qint64(in.word());
    ClipboardTransfer::Drain drain(started);
    qint64 now = started;
    for (int i = 0; i < 100000; ++i) {
        const qsizetype bytes = 1 + qsizetype(in.byte()) * 97;
        now += qint64(in.byte());
        if (drain.expired(now, limits)) {
            require(now - started >= limits.drainMs || now >= started + limits.answerMs);
            return;
        }
        if (!drain.chunk(bytes, now, limits)) {
            require(drain.bytes() >= limits.drainBytes || now - started >= limits.drainMs);
            return;
        }
        require(drain.bytes() < limits.drainBytes && now - started < limits.drainMs);
    }
    // With chunks of at least one byte, the byte bound ends it long before.
    std::abort();
}

void playTargets(Input& in)
{
    static const char* const names[] = {"TARGETS",
                                        "UTF8_STRING",
                                        "STRING",
                                        "text/plain",
                                        "text/plain;charset=utf-8",
                                        "image/png",
                                        "x-kde-passwordManagerHint",
                                        ""};
    QStringList offered;
    const unsigned count = in.byte() % 12;
    for (unsigned i = 0; i < count; ++i)
        offered << QString::fromLatin1(names[in.byte() % 8]);
    const auto target = ClipboardTransfer::textTarget(offered);
    const bool anyText = std::any_of(offered.begin(), offered.end(), [](const QString& type) {
        return type == QLatin1String("UTF8_STRING") || type == QLatin1String("STRING") ||
               type.startsWith(QLatin1String("text/plain"));
    });
    require(target.has_value() == anyText);
    if (target) {
        require(target->index >= 0 && target->index < offered.size());
        require(target->latin1 == (offered[target->index] == QLatin1String("STRING")));
        require(!target->latin1 || !offered.contains(QStringLiteral("UTF8_STRING")));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    playTargets(in);
    Input drainInput = in; // the drain reads the same bytes as the look, in its own way
    playDrain(drainInput);
    playLook(in);
    return 0;
}
