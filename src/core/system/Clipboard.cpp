#include "core/system/Clipboard.h"

#include "core/system/ClipboardWatcher.h"
#include "core/system/PasteboardPrivacy.h"
#include "platform/ClipboardOffer.h"
#include "platform/X11ClipboardOwner.h"

#include <QClipboard>

Clipboard::Clipboard(QObject* parent) : QObject(parent), m_history(std::make_unique<ClipboardWatcher>(*this)) {}

Clipboard::Clipboard(QClipboard* system, QObject* parent) : QObject(parent), m_system(system)
{
    if (system) {
        m_owner = X11ClipboardOwner::open();
        m_reader = X11ClipboardReader::open(
            PasteboardPrivacy::concealedHintType,
            [](const QMap<QString, QByteArray>& contents) { return PasteboardPrivacy::shouldSkip(contents); }, {});
    }
    m_history = std::make_unique<ClipboardWatcher>(*this);
}

Clipboard::~Clipboard()
{
    m_history.reset();
}

QClipboard* Clipboard::system() const
{
    return m_system;
}

void Clipboard::put(const QString& text)
{
    if (m_system)
        ClipboardOffer::put(*m_system, m_owner.get(), text);
}

std::optional<QString> Clipboard::held() const
{
    if (!m_system)
        return std::nullopt;
    return ClipboardOffer::held(*m_system, m_owner.get());
}

bool Clipboard::supportsSelection() const
{
    return m_system && m_system->supportsSelection();
}

void Clipboard::putSelection(const QString& text)
{
    if (supportsSelection())
        m_system->setText(text, QClipboard::Selection);
}

std::optional<QString> Clipboard::heldSelection() const
{
    if (supportsSelection() && m_system->ownsSelection())
        return m_system->text(QClipboard::Selection);
    return std::nullopt;
}

QString Clipboard::text(Selection selection) const
{
    if (!m_system)
        return {};
    return m_system->text(selection == Selection::primary ? QClipboard::Selection : QClipboard::Clipboard);
}

std::optional<quint64> Clipboard::look(Selection selection, Done done, bool concealable)
{
    if (!m_reader)
        return std::nullopt;
    return m_reader->look(selection, std::move(done), concealable);
}

void Clipboard::giveUp(quint64 look)
{
    if (m_reader)
        m_reader->giveUp(look);
}

int Clipboard::looks() const
{
    return m_reader ? m_reader->looks() : 0;
}
