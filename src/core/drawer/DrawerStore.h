#pragma once
// How the drawer survives a restart: the slot list and the panic snapshot as compact UTF-8 JSON, and the
// shuffle flag as a boolean, in the user's settings. Reading never fails: anything unreadable falls back
// silently (default slotList, no snapshot, shuffle off).
#include "core/drawer/PanicSnapshot.h"
#include "core/drawer/WidgetSlot.h"
#include "core/widgetkit/WidgetRules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

class Defaults;

namespace DrawerStore {

inline const QString slotsKey = QStringLiteral("slots");
inline const QString panicKey = QStringLiteral("panicSaved");
inline const QString shuffleKey = QStringLiteral("shuffle");
// Where an unreadable "slots" value is kept before a new list replaces it, so a hand edit gone wrong
// never costs the user the slotList they had.
inline const QString unreadableSlotsKey = QStringLiteral("slotsUnreadable");

// An array of {"id", "kind", "pinned", "config"} objects.
QByteArray encodeSlots(const QList<WidgetSlot>& slotList);
// Nothing when the text is no JSON array or any slot in it is unreadable (a bad "id", "pinned" or
// setting value discards the whole list). A missing id gets a fresh one; a kind that is no id in `kinds`
// gives a `stats` slot without settings (its "config" is then not read).
std::optional<QList<WidgetSlot>> decodeSlots(QByteArrayView json, const WidgetRules& kinds);

// {"slots": [...], "isOpen": bool, "shuffle": bool}; all three are required.
QByteArray encodeSnapshot(const PanicSnapshot& snapshot);
std::optional<PanicSnapshot> decodeSnapshot(QByteArrayView json, const WidgetRules& kinds);

// stats, busy, matrix: fresh ids, unpinned, no settings.
QList<WidgetSlot> defaultSlots();

// The stored list when it reads and holds at least one slot, else defaultSlots(). Writes nothing.
QList<WidgetSlot> loadSlots(const Defaults& defaults, const WidgetRules& kinds);
void storeSlots(Defaults& defaults, const QList<WidgetSlot>& slotList, const WidgetRules& kinds);

bool loadShuffle(const Defaults& defaults);
void storeShuffle(Defaults& defaults, bool shuffle);

// Nothing when absent or unreadable; an unreadable value is left in place.
std::optional<PanicSnapshot> loadPanic(const Defaults& defaults, const WidgetRules& kinds);
void storePanic(Defaults& defaults, const PanicSnapshot& snapshot);
void removePanic(Defaults& defaults);

} // namespace DrawerStore
