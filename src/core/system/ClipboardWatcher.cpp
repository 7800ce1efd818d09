#include "core/system/ClipboardWatcher.h"

#include "core/base/Graphemes.h"
#include "core/base/OutsideText.h"
#include "core/system/Clipboard.h"
#include "core/system/PasteboardPrivacy.h"

#include <QClipboard>
#include <QMimeData>
#include <algorithm>
#include <utility>

ClipboardWatcher::ClipboardWatcher(Clipboard& clipboard, QObject* parent)
    : QObject(parent), m_board(clipboard), m_clipboard(clipboard.system())
{
    m_maker.setMaxThreadCount(1);
    if (m_clipboard) {
        // Told for each new owner, also while another program's window is active.
        connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                changed();
        });
    }
}

ClipboardWatcher::~ClipboardWatcher()
{
    for (const Change& change : std::as_const(m_reads)) {
        if (change.look)
            m_board.giveUp(*change.look);
    }
    // A text still being made hands nothing to a watcher that is gone.
    m_maker.clear();
    m_maker.waitForDone();
}

void ClipboardWatcher::changed()
{
    const quint64 number = ++m_changes;
    // Past the bound the oldest read waiting gives way: what it would record, the newer ones would push
    // out of the history anyway.
    while (m_reads.size() >= pendingReads) {
        const Change oldest = m_reads.takeFirst();
        if (oldest.look)
            m_board.giveUp(*oldest.look);
    }
    Change added;
    added.number = number;
    m_reads.append(added);
    // The application's own copy is at hand; asked for through the display, the window's thread would
    // serve it to the reader. Another program's is read now, before a newer copy replaces it.
    if (!m_clipboard->ownsClipboard()) {
        const std::optional<quint64> look = m_board.look(
            Clipboard::Selection::clipboard,
            [this, number](const Clipboard::Look& look) {
                const auto it = std::find_if(m_reads.begin(), m_reads.end(),
                                             [number](const Change& c) { return c.number == number; });
                if (it == m_reads.end())
                    return;
                it->look.reset();
                it->ended = true;
                it->hasText = look.outcome == Clipboard::Look::Outcome::text;
                it->text = look.text;
                it->cut = look.cut;
                handOn();
            },
            true);
        if (look) {
            m_reads.last().look = look;
            return;
        }
    }
    // Elsewhere the clipboard is the application's own or the window system answers for its owner.
    Change& change = m_reads.last();
    change.ended = true;
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (data && !PasteboardPrivacy::shouldSkip(*data) && data->hasText()) {
        change.hasText = true;
        change.text = data->text();
    }
    handOn();
}

void ClipboardWatcher::handOn()
{
    while (!m_reads.isEmpty() && m_reads.first().ended) {
        const Change change = m_reads.takeFirst();
        if (change.hasText)
            arrived(change.text, change.cut);
    }
}

bool ClipboardWatcher::looking() const
{
    return !m_reads.isEmpty() || counting();
}

void ClipboardWatcher::arrived(QString text, bool cut)
{
    if (text.size() > keptCharacters) {
        text.truncate(keptCharacters);
        cut = true;
    }
    if (text.size() > 1 && text.size() < text.capacity() / 2)
        text.squeeze();
    if (text.isEmpty())
        return;
    ++m_making;
    m_maker.start([this, text, cut] {
        const QString shown = displayText(text, cut);
        QMetaObject::invokeMethod(
            this,
            [this, text, cut, shown] {
                --m_making;
                record(text, cut, shown);
            },
            Qt::QueuedConnection);
    });
}

void ClipboardWatcher::record(const QString& text, bool cut, const QString& shown)
{
    // The kept beginning of a long copy, copied back, is still only its beginning.
    const bool madeCut = cut;
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i] == text) {
            cut = cut || m_cut[i];
            m_items.removeAt(i);
            m_cut.removeAt(i);
            m_shown.removeAt(i);
            m_ids.removeAt(i);
        }
    }
    const quint64 id = m_nextId++;
    m_items.prepend(text);
    m_cut.prepend(cut);
    m_shown.prepend(shown);
    m_ids.prepend(id);
    if (cut != madeCut)
        makeShown(id, text, cut);
    while (m_items.size() > limit) {
        m_items.removeLast();
        m_cut.removeLast();
        m_shown.removeLast();
        m_ids.removeLast();
    }
    keepWithinBound();
    emit itemsChanged();
}

void ClipboardWatcher::makeShown(quint64 id, const QString& text, bool cut)
{
    ++m_making;
    m_maker.start([this, id, text, cut] {
        const QString shown = displayText(text, cut);
        QMetaObject::invokeMethod(
            this,
            [this, id, shown] {
                --m_making;
                const qsizetype index = m_ids.indexOf(id);
                if (index < 0)
                    return;
                m_shown[index] = shown;
                emit itemsChanged();
            },
            Qt::QueuedConnection);
    });
}

// The oldest long entries give up their ends first; the newest is never cut for the others.
void ClipboardWatcher::keepWithinBound()
{
    qsizetype held = 0;
    for (const QString& item : std::as_const(m_items))
        held += item.size();
    for (qsizetype i = m_items.size() - 1; i > 0 && held > heldCharacters; --i) {
        const qsizetype size = m_items[i].size();
        if (size <= cutFloor)
            continue;
        qsizetype end = std::max(cutFloor, size - (held - heldCharacters));
        if (m_items[i].at(end - 1).isHighSurrogate())
            --end;
        m_items[i].truncate(end);
        m_items[i].squeeze();
        m_cut[i] = true;
        makeShown(m_ids[i], m_items[i], true);
        held -= size - end;
    }
    // Two entries cut to the same beginning are one entry: the newer stays.
    for (qsizetype i = m_items.size() - 1; i > 0; --i) {
        if (m_cut[i] && m_items.indexOf(m_items[i]) < i) {
            m_items.removeAt(i);
            m_cut.removeAt(i);
            m_shown.removeAt(i);
            m_ids.removeAt(i);
        }
    }
}

void ClipboardWatcher::copy(const QString& text)
{
    m_board.put(text);
}

bool ClipboardWatcher::looksSecret(const QString& text)
{
    if (text.size() < 20)
        return false;
    bool number = false;
    bool letter = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : char32_t(text.at(i).unicode());
        if (c > 0xFFFF)
            ++i;
        if (QChar::isSpace(c))
            return false;
        number = number || QChar::isNumber(c);
        letter = letter || QChar::isLetter(c);
    }
    // Counted last: an entry may be megabytes long.
    return number && letter && Graphemes::count(text) >= 20;
}

QString ClipboardWatcher::displayText(const QString& text, bool cut)
{
    const QString sign = cut ? QStringLiteral("(cut at %1 chars) ").arg(text.size()) : QString();
    if (looksSecret(text))
        return sign + QStringLiteral("•••••• (") + QString::number(Graphemes::count(text)) +
               QStringLiteral(" chars, hidden)");
    qsizetype end = std::min(text.size(), shownCharacters);
    if (end < text.size() && text.at(end - 1).isHighSurrogate())
        --end;
    // Anything may be copied: each line is cleaned as any outside text before it is shown.
    QStringList lines = text.left(end).split(u'\n');
    for (QString& line : lines)
        line = OutsideText::clean(line);
    const QString shown = lines.join(QStringLiteral(" ⏎ "));
    return sign + (end < text.size() ? shown + QStringLiteral("…") : shown);
}
