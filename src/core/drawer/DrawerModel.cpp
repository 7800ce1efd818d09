/*
 * Applies changes to the drawer's slots. An operation checks its index or id, edits the list in
 * memory, stores it through DrawerStore and then emits slotsChanged, so handlers find memory and
 * settings already updated. Operations with a motion hold an AnimationScope across that signal,
 * because directly connected views read the hint while it is being emitted. Work that comes later,
 * such as a widget's write-back, goes through the event loop and looks its slot up again by id.
 */
#include "core/drawer/DrawerModel.h"

#include "core/drawer/DrawerStore.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>

DrawerModel::DrawerModel(Defaults& defaults, WidgetRules rules, Environment environment, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_rules(std::move(rules)), m_env(std::move(environment))
{
    // Empty members are filled before anything uses them, since calling an empty std::function
    // throws.
    if (!m_env.random)
        m_env.random = [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_env.timers)
        m_env.timers = TaskTimer::qtFactory();
    // The timer dies with the model, so a tick never reaches a model that is gone.
    m_timer = m_env.timers([this] {
        // A tick during panic mode changes nothing.
        if (!panicOn()) {
            const AnimationScope scope(*this, Animation::shuffleEase);
            shuffleStep();
        }
    });
    // The stored state is loaded before the shuffle is scheduled, so the flag is known by then.
    load();
    scheduleShuffle();
}

DrawerModel::~DrawerModel() = default;

void DrawerModel::load()
{
    m_slots = DrawerStore::loadSlots(m_defaults, m_rules);
    m_shuffle = DrawerStore::loadShuffle(m_defaults);
    m_panicSaved = DrawerStore::loadPanic(m_defaults, m_rules);
}

int DrawerModel::indexOf(const QUuid& id) const
{
    for (qsizetype index = 0; index < m_slots.size(); ++index)
        if (m_slots[index].id == id)
            return int(index);
    return -1;
}

// A bound of 0 gives 0 without asking the source, which also avoids a division by zero. With a
// bound of 5, an answer of 7 becomes 2.
quint32 DrawerModel::random(quint32 bound) const
{
    // A source that answers out of range must not index past a table.
    return bound == 0 ? 0 : m_env.random(bound) % bound;
}

// --- storing and publishing ----------------------------------------------------------------------------

void DrawerModel::storeSlots()
{
    DrawerStore::storeSlots(m_defaults, m_slots, m_rules);
    emit slotsChanged();
}

void DrawerModel::discardIrcLater(const QUuid& id)
{
    // Queued, so receivers run after the current operation has finished with the list. With the
    // model as context, the call is dropped if the model is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, id] { emit discardIrcConnection(id); }, Qt::QueuedConnection);
}

// --- direct writes -------------------------------------------------------------------------------------

void DrawerModel::setSlotList(const QList<WidgetSlot>& slotList)
{
    if (slotList.isEmpty())
        return;
    m_slots = slotList;
    storeSlots();
}

void DrawerModel::setPinned(const QUuid& id, bool pinned)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    m_slots[index].pinned = pinned;
    storeSlots();
}

void DrawerModel::setOpen(bool open)
{
    // An unchanged state emits nothing, so openChanged marks a real change.
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    emit openChanged(open);
}

// --- operations ----------------------------------------------------------------------------------------

void DrawerModel::toggle()
{
    const AnimationScope scope(*this, Animation::drawerSpring);
    setOpen(!m_isOpen);
}

void DrawerModel::openDrawer()
{
    if (!m_isOpen)
        toggle();
}

void DrawerModel::set(int index, WidgetKind kind)
{
    // A kind this build does not list (an old drag payload, a typo over the control channel) changes nothing.
    if (!contains(index) || !m_rules.contains(kind))
        return;
    // Kind and id are read before the write: the old kind is about to be overwritten, and a
    // handler of slotsChanged may change the list, after which the index could mean another slot.
    const WidgetKind old = m_slots[index].kind;
    const QUuid id = m_slots[index].id;
    {
        const AnimationScope scope(*this, Animation::quickEase);
        // Settings keys the new kind does not know ride along, so switching back finds them again.
        m_slots[index].kind = kind;
        storeSlots();
    }
    // Setting an IRC slot to IRC again keeps its connection.
    if (old == WidgetKind(u"irc") && kind != WidgetKind(u"irc"))
        discardIrcLater(id);
}

void DrawerModel::set(const QUuid& id, WidgetKind kind)
{
    const int index = indexOf(id);
    if (index >= 0)
        set(index, kind);
}

void DrawerModel::setConfig(int index, const WidgetConfig& config)
{
    if (!contains(index))
        return;
    // The new settings replace the old ones as a whole, so a key missing from `config` is gone
    // afterwards. Writers of a single setting must start from a copy of the current settings.
    WidgetConfig kept;
    for (auto it = config.cbegin(); it != config.cend(); ++it)
        if (!trimmedBlanks(it.value()).isEmpty())
            kept.insert(it.key(), it.value());
    m_slots[index].config = kept;
    storeSlots();
}

bool DrawerModel::setConfig(const QUuid& id, WidgetKind expectedKind, const WidgetConfig& config)
{
    const int index = indexOf(id);
    if (index < 0 || m_slots[index].kind != expectedKind)
        return false;
    setConfig(index, config);
    return true;
}

WidgetSetConfig DrawerModel::configWriter(const QUuid& id, WidgetKind kind)
{
    // A widget may keep its writer longer than the model lives; the guarded pointer turns null
    // then, and the write is dropped.
    const QPointer<DrawerModel> model(this);
    return WidgetSetConfig([model, id, kind](const QString& key, const QString& value) {
        // Hop to the main thread first: only there may the model be looked at, gone or not.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // The application object is the context because it does not depend on the model still
        // being there.
        QMetaObject::invokeMethod(
            app,
            [model, id, kind, key, value] {
                if (!model)
                    return;
                // Looked up when the write is applied, not when it was requested: meanwhile the
                // slot may have moved, gone or changed its kind, and a setting meant for the old
                // kind must not land in the new one.
                const int index = model->indexOf(id);
                if (index < 0 || model->m_slots[index].kind != kind)
                    return;
                // Copying the settings at this point lets two queued writes to different keys both
                // survive, as the second copy already holds the first change. A blank value
                // removes its key, because setConfig drops it.
                WidgetConfig copy = model->m_slots[index].config;
                copy.insert(key, value);
                model->setConfig(index, copy);
            },
            Qt::QueuedConnection);
    });
}

WidgetContext DrawerModel::contextFor(int index, bool widgetsActive, double panelScale, const WidgetServices& services)
{
    WidgetContext context;
    context.services = services;
    context.widgetsActive = widgetsActive;
    context.widgetPanelScale = panelScale;
    if (!contains(index))
        return context;
    const WidgetSlot& slot = slotList()[index];
    context.widgetConfig = slot.config;
    // The writer keeps the kind the slot has now. After a change of kind its writes are ignored,
    // and the widget needs a fresh context.
    context.widgetSetConfig = configWriter(slot.id, slot.kind);
    context.widgetSlotIndex = index;
    context.widgetSlotID = slot.id;
    return context;
}

void DrawerModel::addSlot()
{
    const AnimationScope scope(*this, Animation::drawerSpring);
    // Comes before the limit check, so asking for a sixth slot still opens a closed drawer.
    setOpen(true);
    if (m_slots.size() >= maxSlots)
        return;
    const QList<WidgetKind>& kinds = m_rules.kinds();
    // Without any known kinds a default slot is added, and the random source is not asked to
    // choose from nothing.
    m_slots.append(kinds.isEmpty() ? WidgetSlot() : WidgetSlot(kinds[random(quint32(kinds.size()))]));
    storeSlots();
}

void DrawerModel::remove(const WidgetSlot& slot)
{
    if (m_slots.size() >= 2) {
        // Looked up first so that an unknown id neither stores nor signals anything.
        const int index = indexOf(slot.id);
        if (index >= 0) {
            // The model's own kind decides, not the caller's copy, which may be older.
            const bool wasIrc = m_slots[index].kind == WidgetKind(u"irc");
            m_slots.removeIf([&](const WidgetSlot& each) { return each.id == slot.id; });
            storeSlots();
            if (wasIrc)
                discardIrcLater(slot.id);
        }
    }
}
