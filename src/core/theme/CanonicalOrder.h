#pragma once
// The order in which theme lists and file names are shown: Unicode code points after canonical (NFC)
// composition, as the bytes of the normalised UTF-8 compare. QString's own operator< compares UTF-16
// units, which puts characters beyond the Basic Multilingual Plane before U+E000…U+FFFF, and it
// would tell a composed "é" from a decomposed one.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace CanonicalOrder {

QByteArray key(const QString& text);
bool less(const QString& a, const QString& b);
// Stable, so equal keys keep their order.
void sort(QStringList& texts);

} // namespace CanonicalOrder
