/*
 * Walks the list once, with a set remembering which strings the result already holds.
 */
#include "core/base/Uniq.h"

#include <QSet>

QStringList uniq(const QStringList& list)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& item : list)
        if (!seen.contains(item)) {
            seen.insert(item);
            kept << item;
        }
    return kept;
}
