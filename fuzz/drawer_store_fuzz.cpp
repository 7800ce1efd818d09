// Feeds arbitrary bytes to the drawer's stored state as a hand-edited settings file leaves it: the slot
// list and the panic snapshot, as JSON texts and as the settings file that holds them. Whatever is there,
// reading never fails (a list always comes back, a snapshot or none), and what reads survives an encode
// and a decode unchanged, also through the file.
#include "core/drawer/DrawerStore.h"
#include "platform/Defaults.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

// A few kinds, one of them with settings; the store reads only the kinds' ids.
const WidgetRules& kinds()
{
    static const WidgetRules rules = [] {
        QList<WidgetKindRules> rows;
        for (const char* id : {"stats", "busy", "matrix", "weather", "irc"}) {
            WidgetKindRules row;
            row.kind = WidgetKind(QString::fromLatin1(id));
            row.info.id = QString::fromLatin1(id);
            if (row.info.id == QLatin1String("weather"))
                row.settings = {WidgetSetting{QStringLiteral("city")}, WidgetSetting{QStringLiteral("units")}};
            rows << row;
        }
        return WidgetRules(rows);
    }();
    return rules;
}

void roundTrip(const QByteArray& json)
{
    if (const auto slotList = DrawerStore::decodeSlots(json, kinds())) {
        for (const WidgetSlot& slot : *slotList)
            require(kinds().contains(slot.kind) || slot.kind == WidgetKind());
        require(DrawerStore::decodeSlots(DrawerStore::encodeSlots(*slotList), kinds()) == slotList);
    }
    if (const auto snapshot = DrawerStore::decodeSnapshot(json, kinds()))
        require(DrawerStore::decodeSnapshot(DrawerStore::encodeSnapshot(*snapshot), kinds()) == snapshot);
}

QTemporaryDir& folder()
{
    static int argc = 1;
    static char name[] = "drawer_store_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    return dir;
}

// The bytes as the whole settings file: what loads is stored again and loads the same after a reload.
void settingsFile(const QByteArray& bytes)
{
    const QString path = folder().filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QList<WidgetSlot> slotList;
    std::optional<PanicSnapshot> panic;
    {
        Defaults defaults(path);
        slotList = DrawerStore::loadSlots(defaults, kinds());
        require(!slotList.isEmpty());
        panic = DrawerStore::loadPanic(defaults, kinds());
        (void)DrawerStore::loadShuffle(defaults);
        DrawerStore::storeSlots(defaults, slotList, kinds());
        if (panic)
            DrawerStore::storePanic(defaults, *panic);
        require(defaults.sync());
    }
    Defaults reloaded(path);
    require(DrawerStore::loadSlots(reloaded, kinds()) == slotList);
    require(DrawerStore::loadPanic(reloaded, kinds()) == panic);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)folder();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // A leading 'f' makes the rest a settings file; anything else is one stored JSON text.
    if (size > 0 && data[0] == 'f')
        settingsFile(bytes.mid(1));
    else
        roundTrip(bytes);
    return 0;
}
