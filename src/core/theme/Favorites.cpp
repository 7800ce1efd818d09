/*
 * Keeps two lists of favourite ids in the settings and reads them afresh for each question. set()
 * is the one writer, and toggle() goes through it.
 */
#include "core/theme/Favorites.h"

#include "platform/Defaults.h"

#include <QVariant>
#include <QVariantList>

QString Favorites::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::theme:
        break;
    case Kind::prompt:
        return QStringLiteral("favoritePromptStyles");
    }
    return QStringLiteral("favoriteThemes");
}

Favorites::Favorites(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {}

QStringList Favorites::ids(Kind kind) const
{
    // All or nothing: a list with one entry that is no text (a hand edit) is no list of ids at all.
    const QVariant stored = m_defaults.object(rawValue(kind));
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    // A generic list is accepted too, but then its entries are checked one by one.
    if (stored.typeId() != QMetaType::QVariantList)
        return {};
    QStringList out;
    for (const QVariant& entry : stored.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return {};
        out.append(entry.toString());
    }
    return out;
}

bool Favorites::isFavorite(const QString& id, Kind kind) const
{
    return ids(kind).contains(id, Qt::CaseSensitive);
}

void Favorites::set(const QString& id, Kind kind, bool favorite)
{
    QStringList list = ids(kind);
    // Removing first keeps an id from being listed twice: marking a in [a, b] stores [b, a].
    list.removeAll(id);
    if (favorite)
        list.append(id);
    // Stored before the signal, so a slot that calls ids() already sees the new list.
    m_defaults.set(rawValue(kind), list);
    ++m_revision;
    emit revisionChanged();
}

void Favorites::toggle(const QString& id, Kind kind)
{
    set(id, kind, !isFavorite(id, kind));
}
