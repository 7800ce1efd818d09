#pragma once
// Recognises clipboard contents that password managers and clipboard tools mark as private, so the
// clipboard history never records them. On Linux the password managers' marker is the MIME type
// "x-kde-passwordManagerHint" holding "secret", which counts as the shared concealed type.
#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QMimeData;

namespace PasteboardPrivacy {

inline const QString concealedHintType = QStringLiteral("x-kde-passwordManagerHint");
inline const QByteArray concealedHintValue = QByteArrayLiteral("secret");

// The eight type identifiers of private content, compared exactly.
const QSet<QString>& privateTypes();

// True when any of the type identifiers is private.
bool shouldSkip(const QStringList& types);

// The same for clipboard contents given as type to data: also true when the concealed hint says "secret".
bool shouldSkip(const QMap<QString, QByteArray>& contents);

// The same for what the clipboard holds now.
bool shouldSkip(const QMimeData& data);

} // namespace PasteboardPrivacy
