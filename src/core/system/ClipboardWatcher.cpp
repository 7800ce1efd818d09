#include "core/system/ClipboardWatcher.h"

#include "core/base/Graphemes.h"
#include "core/base/OutsideText.h"
#include "core/system/PasteboardPrivacy.h"
#include "platform/X11ClipboardReader.h"

#include <QClipboard>
#include <QMimeData>

ClipboardWatcher::ClipboardWatcher(QClipboard* clipboard, QObject* parent) : QObject(parent), m_clipboard(clipboard)
{
    if (clipboard) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++m_changes;
        });
        m_reader = X11ClipboardReader::open(
            PasteboardPrivacy::concealedHintType,
            [](const QMap<QString, QByteArray>& contents) { return PasteboardPrivacy::shouldSkip(contents); },
            [this](const X11ClipboardReader::Look& look) {
                if (look.outcome == X11ClipboardReader::Look::Outcome::text)
                    record(look.text);
            });
    }
    m_lastCount = m_changes;
}

ClipboardWatcher::~ClipboardWatcher() = default;

ClipboardWatcher& ClipboardWatcher::of(QClipboard* clipboard)
{
    static const char* const name = "quorterm-clipboard-history";
    if (auto* existing = clipboard->findChild<ClipboardWatcher*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* watcher = new ClipboardWatcher(clipboard, clipboard);
    watcher->setObjectName(QLatin1String(name));
    return *watcher;
}

void ClipboardWatcher::tick()
{
    if (m_changes == m_lastCount || !m_clipboard)
        return;
    m_lastCount = m_changes;
    if (m_reader) {
        m_reader->read();
        return;
    }
    // Elsewhere the clipboard is the application's own or the window system answers for its owner.
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data || PasteboardPrivacy::shouldSkip(*data) || !data->hasText())
        return;
    record(data->text().left(keptCharacters));
}

bool ClipboardWatcher::looking() const
{
    return m_reader && m_reader->reading();
}

void ClipboardWatcher::record(const QString& text)
{
    if (text.isEmpty())
        return;
    m_items.removeAll(text);
    m_items.prepend(text);
    while (m_items.size() > limit)
        m_items.removeLast();
    emit itemsChanged();
}

void ClipboardWatcher::copy(const QString& text)
{
    if (m_clipboard)
        m_clipboard->setText(text, QClipboard::Clipboard);
}

bool ClipboardWatcher::looksSecret(const QString& text)
{
    if (text.size() < 20 || Graphemes::count(text) < 20)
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
    return number && letter;
}

QString ClipboardWatcher::displayText(const QString& text)
{
    if (looksSecret(text))
        return QStringLiteral("•••••• (") + QString::number(Graphemes::count(text)) + QStringLiteral(" chars, hidden)");
    qsizetype end = std::min(text.size(), shownCharacters);
    if (end < text.size() && text.at(end - 1).isHighSurrogate())
        --end;
    // Anything may be copied: each line is cleaned as any outside text before it is shown.
    QStringList lines = text.left(end).split(u'\n');
    for (QString& line : lines)
        line = OutsideText::clean(line);
    const QString shown = lines.join(QStringLiteral(" ⏎ "));
    return end < text.size() ? shown + QStringLiteral("…") : shown;
}
