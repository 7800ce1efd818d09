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

} // namespace

void put(QClipboard& clipboard, X11ClipboardOwner* owner, const QString& text)
{
    if (owner) {
        // Qt hears of the new owner when its loop next turns; until then it would answer the program's own
        // questions with the copy it held.
        if (clipboard.ownsClipboard())
            clipboard.clear(QClipboard::Clipboard);
        owner->offer(text);
        return;
    }
    clipboard.setMimeData(new TextData(text), QClipboard::Clipboard);
}

std::optional<QString> held(QClipboard& clipboard, const X11ClipboardOwner* owner)
{
    // A copy Qt made (a text field's) is Qt's until the owner takes the clipboard again.
    if (clipboard.ownsClipboard())
        return clipboard.text(QClipboard::Clipboard);
    if (owner)
        return owner->held();
    return std::nullopt;
}

} // namespace ClipboardOffer
