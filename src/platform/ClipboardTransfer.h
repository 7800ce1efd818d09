#pragma once
// The bookkeeping of reading an X selection, apart from the display: which text type to ask for, what
// is kept of the owner's answers (whole or in increments) and when a look or a transfer that no
// look reads any more is given up. Told the owner's answers and the time, it decides; the reader does
// the asking. Every bound is here, so any owner can be tried against it without a display.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace ClipboardTransfer {

struct Limits {
    qsizetype textBytes = 16 * 1024 * 1024; // of a text kept; the owner's further bytes are deleted unread
    qint64 answerMs = 2000;                 // for each answer of the owner
    qint64 lookMs = 10000;                  // for a whole look, however the owner drips its answers
    // A transfer that no look reads any more is still taken towards its end (its owner waits for that
    // before it serves anyone else), but only so far and so long: an owner that never ends costs this.
    qsizetype drainBytes = 64 * 1024 * 1024;
    qint64 drainMs = 10000;
};

struct TextTarget {
    qsizetype index = 0; // in the offered types
    bool latin1 = false; // STRING; the others are UTF-8
};
// The first text type offered in the order UTF8_STRING, text/plain;charset=utf-8, text/plain, STRING.
std::optional<TextTarget> textTarget(const QStringList& offered);

// When a look that started at `started` gives up, the owner having last answered at `heard`.
qint64 deadline(qint64 started, qint64 heard, const Limits& limits);

// The text of one look, as its owner hands it over.
class Text {
public:
    enum class Then { more, ended, enough };

    explicit Text(qsizetype bound) : m_bound(bound) {}
    // Bytes the next answer is read for at most.
    qsizetype wanted() const { return m_bound - m_kept.size(); }
    // The whole text in one answer: `after` bytes of it were beyond what was read.
    void whole(const char* data, qsizetype length, qsizetype after);
    // One chunk of an incremental transfer (the empty one ends it): `ended` after the empty chunk,
    // `enough` once the bound is reached (the rest is not kept), else `more`.
    Then chunk(const char* data, qsizetype length, qsizetype after);
    bool cut() const { return m_cut; }
    qsizetype size() const { return m_kept.size(); }
    bool isEmpty() const { return m_kept.isEmpty(); }
    // The text kept; a cut one ends at its last whole UTF-8 sequence.
    QString decoded(bool latin1) const;
    // The bytes kept, as the owner sent them.
    const QByteArray& bytes() const { return m_kept; }

private:
    void keep(const char* data, qsizetype length, qsizetype after);

    qsizetype m_bound;
    QByteArray m_kept;
    bool m_cut = false;
};

// A transfer that no look reads any more, taken towards its end within the limits.
class Drain {
public:
    explicit Drain(qint64 now) : m_started(now), m_heard(now) {}
    // A chunk of `bytes` came at `now`; false when the drain stops here (its end, or a bound).
    bool chunk(qsizetype bytes, qint64 now, const Limits& limits);
    // Whether the drain is over at `now`: its owner silent for an answer's time, or the drain too long.
    bool expired(qint64 now, const Limits& limits) const;
    qsizetype bytes() const { return m_bytes; }

private:
    qint64 m_started;
    qint64 m_heard;
    qsizetype m_bytes = 0;
};

} // namespace ClipboardTransfer
