#include "platform/ClipboardOffer.h"

#include "platform/X11ClipboardOwner.h"

#include <QMimeData>

namespace ClipboardOffer {

namespace {

// Plain text held both as the characters and as their UTF-8, so neither is ever made on request.
class TextData : public QMimeData {
public:
    explicit TextData(const QString& text) : m_text(text), m_bytes(text.toUtf8()) {}

    bool hasFormat(const QString& format) const override { return format == plain(); }
    QStringList formats() const override { return {plain()}; }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        if (format != plain())
            return {};
        if (type.id() == QMetaType::QString)
            return m_text;
        return m_bytes;
    }

private:
    static QString plain() { return QStringLiteral("text/plain"); }

    QString m_text;
    QByteArray m_bytes;
};

// The application's one owner: made on first use as a child of its clipboard, so every copy, whichever
// part of the program makes it, replaces the one before in the same place.
constexpr const char* ownerName = "quorterm-clipboard-owner";

X11ClipboardOwner* existingOwner(QClipboard& clipboard)
{
    return clipboard.findChild<X11ClipboardOwner*>(QLatin1String(ownerName), Qt::FindDirectChildrenOnly);
}

X11ClipboardOwner* ownerOf(QClipboard& clipboard)
{
    if (auto* existing = existingOwner(clipboard))
        return existing;
    std::unique_ptr<X11ClipboardOwner> owner = X11ClipboardOwner::open(&clipboard);
    if (!owner)
        return nullptr;
    owner->setObjectName(QLatin1String(ownerName));
    return owner.release();
}

} // namespace

void put(QClipboard& clipboard, const QString& text)
{
    if (X11ClipboardOwner* owner = ownerOf(clipboard)) {
        // Qt hears of the new owner when its loop next turns; until then it would answer the program's own
        // questions with the copy it held.
        if (clipboard.ownsClipboard())
            clipboard.clear(QClipboard::Clipboard);
        owner->offer(text);
        return;
    }
    clipboard.setMimeData(new TextData(text), QClipboard::Clipboard);
}

std::optional<QString> held(QClipboard& clipboard)
{
    // A copy Qt made (a text field's) is Qt's until the owner takes the clipboard again.
    if (clipboard.ownsClipboard())
        return clipboard.text(QClipboard::Clipboard);
    if (X11ClipboardOwner* owner = existingOwner(clipboard))
        return owner->held();
    return std::nullopt;
}

} // namespace ClipboardOffer
