/*
 * Turns the slot list and the panic snapshot into compact JSON text and back, and keeps both, with
 * the shuffle flag, in the Defaults object the caller passes in. Both encoders build each slot
 * with slotObject. Both decoders go through parse, slotsFrom and slotFrom, and a failure at any
 * depth travels up as an empty optional, so a value is read whole or not at all. storeData and
 * storedData are the one way the JSON text enters and leaves the settings. There is no state here,
 * and nothing here calls sync(), so a caller that needs the value on disk must do that itself.
 */
#include "core/drawer/DrawerStore.h"

#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace DrawerStore {

namespace {

// Only the canonical 8-4-4-4-12 form (either case); braces, URNs and other spellings are not ids.
std::optional<QUuid> parseUuid(const QString& text)
{
    // 32 digits and 4 hyphens make 36 characters. The braced form has 38 and the form without
    // hyphens 32, so both stop here.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        const bool hyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        // A hyphen passes only at its four places and a hex digit only elsewhere, so an id with
        // one hyphen shifted by a place is refused even though its length is right.
        if (hyphenPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    // fromString also takes other spellings and reports failure only as a null id, which is why
    // the form is checked first.
    return QUuid::fromString(text);
}

// A missing key reads as undefined and a written null as null. Both count as left out, so the slot
// keeps the value it was constructed with.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

QJsonObject slotObject(const WidgetSlot& slot)
{
    QJsonObject config;
    for (auto it = slot.config.cbegin(); it != slot.config.cend(); ++it)
        config.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("id"), slot.idText()},
        {QStringLiteral("kind"), slot.kind.rawValue()},
        {QStringLiteral("pinned"), slot.pinned},
        {QStringLiteral("config"), config},
    };
}

// Members in the order "id", "kind", "config", "pinned"; the first unreadable one ends the reading.
std::optional<WidgetSlot> slotFrom(const QJsonValue& value, const WidgetRules& kinds)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    WidgetSlot slot;

    const QJsonValue id = object.value(QStringLiteral("id"));
    if (!isAbsent(id)) {
        if (!id.isString())
            return std::nullopt;
        const auto uuid = parseUuid(id.toString());
        if (!uuid)
            return std::nullopt;
        slot.id = *uuid;
    }

    const QJsonValue kindValue = object.value(QStringLiteral("kind"));
    const auto kind = kinds.find(kindValue.isString() ? kindValue.toString() : QString());
    slot.kind = kind.value_or(WidgetKind());

    // With an unknown kind even a malformed config cannot fail the list: {"kind": "nope",
    // "config": 5} still gives a slot, while the same config under a known kind discards
    // everything.
    if (kind) {
        const QJsonValue config = object.value(QStringLiteral("config"));
        if (!isAbsent(config)) {
            if (!config.isObject())
                return std::nullopt;
            const QJsonObject settings = config.toObject();
            for (auto it = settings.begin(); it != settings.end(); ++it) {
                // Values are not converted: {"seed": "5"} is read, {"seed": 5} is refused.
                if (!it.value().isString())
                    return std::nullopt;
                slot.config.insert(it.key(), it.value().toString());
            }
        }
    }

    const QJsonValue pinned = object.value(QStringLiteral("pinned"));
    if (!isAbsent(pinned)) {
        if (!pinned.isBool())
            return std::nullopt;
        slot.pinned = pinned.toBool();
    }
    return slot;
}

// One bad element loses the whole list instead of silently dropping a slot. An empty array is a
// success with an empty list, so callers must deal with emptiness themselves, as loadSlots and
// DrawerModel::leavePanic do.
std::optional<QList<WidgetSlot>> slotsFrom(const QJsonValue& value, const WidgetRules& kinds)
{
    if (!value.isArray())
        return std::nullopt;
    QList<WidgetSlot> slotList;
    for (const auto& element : value.toArray()) {
        auto slot = slotFrom(element, kinds);
        if (!slot)
            return std::nullopt;
        slotList.append(std::move(*slot));
    }
    return slotList;
}

// Tells only whether the text is well-formed JSON; the callers still check for an array or an
// object at the top.
std::optional<QJsonDocument> parse(QByteArrayView json)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

// A data value as this store keeps it: the JSON text. Inside one run it may still be the bytes that were
// set; after a reload of the settings file it is a string. Any other type is no data value.
std::optional<QByteArray> storedData(const Defaults& defaults, const QString& key)
{
    const QVariant stored = defaults.object(key);
    if (stored.typeId() == QMetaType::QByteArray)
        return stored.toByteArray();
    // The decoders take UTF-8 bytes, so a string is converted back, the reverse of what storeData
    // does.
    if (stored.typeId() == QMetaType::QString)
        return stored.toString().toUtf8();
    return std::nullopt;
}

void storeData(Defaults& defaults, const QString& key, const QByteArray& json)
{
    // Kept as a string because snapshotOnDisk in DrawerModelPanic.cpp accepts only a JSON string
    // under panicKey; with another type there, panic mode would not be entered.
    defaults.set(key, QString::fromUtf8(json));
}

} // namespace

// A slot's index is not written; its place in the array is the only record of it, so the order
// must be kept.
QByteArray encodeSlots(const QList<WidgetSlot>& slotList)
{
    QJsonArray array;
    for (const WidgetSlot& slot : slotList)
        array.append(slotObject(slot));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<WidgetSlot>> decodeSlots(QByteArrayView json, const WidgetRules& kinds)
{
    const auto document = parse(json);
    if (!document || !document->isArray())
        return std::nullopt;
    return slotsFrom(document->array(), kinds);
}

// DrawerModel::storeSnapshot decodes what was written and compares it with the original. A new
// field that takes part in that comparison must be written here and read in decodeSnapshot, or
// entering panic mode can be refused.
QByteArray encodeSnapshot(const PanicSnapshot& snapshot)
{
    QJsonArray slotList;
    for (const WidgetSlot& slot : snapshot.slotList)
        slotList.append(slotObject(slot));
    const QJsonObject object{
        {QStringLiteral("slots"), slotList},
        {QStringLiteral("isOpen"), snapshot.isOpen},
        {QStringLiteral("shuffle"), snapshot.shuffle},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PanicSnapshot> decodeSnapshot(QByteArrayView json, const WidgetRules& kinds)
{
    const auto document = parse(json);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject object = document->object();
    auto slotList = slotsFrom(object.value(QStringLiteral("slots")), kinds);
    const QJsonValue isOpen = object.value(QStringLiteral("isOpen"));
    const QJsonValue shuffle = object.value(QStringLiteral("shuffle"));
    // A missing flag is undefined and fails isBool just as a wrong type does, so neither flag is
    // ever guessed.
    if (!slotList || !isOpen.isBool() || !shuffle.isBool())
        return std::nullopt;
    return PanicSnapshot{std::move(*slotList), isOpen.toBool(), shuffle.toBool()};
}

QList<WidgetSlot> defaultSlots()
{
    return {WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"busy")), WidgetSlot(WidgetKind(u"matrix"))};
}

QList<WidgetSlot> loadSlots(const Defaults& defaults, const WidgetRules& kinds)
{
    // A stored "[]" decodes well but is passed over, so the result always holds at least one slot.
    if (const auto stored = storedData(defaults, slotsKey))
        if (auto slotList = decodeSlots(*stored, kinds); slotList && !slotList->isEmpty())
            return *slotList;
    return defaultSlots();
}

void storeSlots(Defaults& defaults, const QList<WidgetSlot>& slotList, const WidgetRules& kinds)
{
    // Looks at the old value before it is replaced. Only one that does not decode is set aside;
    // "[]" decodes and is simply overwritten.
    if (defaults.contains(slotsKey)) {
        const auto stored = storedData(defaults, slotsKey);
        // Copies the raw value, not its text, so a type that storedData refuses is kept as well. A
        // later unreadable value replaces an earlier copy.
        if (!stored || !decodeSlots(*stored, kinds))
            defaults.set(unreadableSlotsKey, defaults.object(slotsKey));
    }
    // Must come after the check above, since this write destroys the old value.
    storeData(defaults, slotsKey, encodeSlots(slotList));
}

bool loadShuffle(const Defaults& defaults)
{
    return defaults.boolValue(shuffleKey);
}

void storeShuffle(Defaults& defaults, bool shuffle)
{
    defaults.set(shuffleKey, shuffle);
}

std::optional<PanicSnapshot> loadPanic(const Defaults& defaults, const WidgetRules& kinds)
{
    if (const auto stored = storedData(defaults, panicKey))
        return decodeSnapshot(*stored, kinds);
    return std::nullopt;
}

// Only sets the value. DrawerModel::storeSnapshot then calls sync() and reads the file back before
// it overwrites any slot.
void storePanic(Defaults& defaults, const PanicSnapshot& snapshot)
{
    storeData(defaults, panicKey, encodeSnapshot(snapshot));
}

void removePanic(Defaults& defaults)
{
    defaults.remove(panicKey);
}

} // namespace DrawerStore
