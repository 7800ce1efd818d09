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
    if (!m_env.random)
        m_env.random = [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_env.timers)
        m_env.timers = TaskTimer::qtFactory();
    // The timer dies with the model, so a tick never reaches a model that is gone.
    m_timer = m_env.timers([this] {
        if (!panicOn()) {
            const AnimationScope scope(*this, Animation::shuffleEase);
            shuffleStep();
        }
    });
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

quint32 DrawerModel::random(quint32 bound) const
{
    // A source that answers out of range must not index past a table.
    return bound == 0 ? 0 : m_env.random(bound) % bound;
}

// --- storing and publishing ----------------------------------------------------------------------------

void DrawerModel::storeSlots()
{
    DrawerStore::storeSlots(m_defaults, m_slots, m_rules);
    const bool panels = followPanels();
    emit slotsChanged();
    if (panels)
        emit panelsChanged();
}

// An open picker follows its slot to its new place and closes when the slot is gone; an open settings
// editor also closes when its slot shows another kind, since its form belongs to the old one.
bool DrawerModel::followPanels()
{
    bool changed = false;
    if (m_pickerSlotID) {
        const int index = indexOf(*m_pickerSlotID);
        const std::optional<int> now = index < 0 ? std::nullopt : std::optional<int>(index);
        if (!now)
            m_pickerSlotID.reset();
        changed |= now != m_pickerSlot;
        m_pickerSlot = now;
    }
    if (m_settingsSlotID) {
        const int index = indexOf(*m_settingsSlotID);
        std::optional<int> now;
        if (index >= 0 && m_slots[index].kind == m_settingsKind)
            now = index;
        else
            m_settingsSlotID.reset();
        changed |= now != m_settingsSlot;
        m_settingsSlot = now;
    }
    return changed;
}

void DrawerModel::discardIrcLater(const QUuid& id)
{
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

void DrawerModel::setFocusedSlot(int index)
{
    if (m_focusedSlot == index)
        return;
    m_focusedSlot = index;
    emit focusChanged();
}

void DrawerModel::setKeyFocusSlot(std::optional<int> index)
{
    if (m_keyFocusSlot == index)
        return;
    m_keyFocusSlot = index;
    emit focusChanged();
}

void DrawerModel::setPickerSlot(std::optional<int> index)
{
    std::optional<QUuid> id;
    if (index && contains(*index))
        id = m_slots[*index].id;
    if (m_pickerSlot == index && m_pickerSlotID == id)
        return;
    m_pickerSlot = index;
    m_pickerSlotID = id;
    emit panelsChanged();
}

void DrawerModel::setSettingsSlot(std::optional<int> index)
{
    std::optional<QUuid> id;
    if (index && contains(*index)) {
        id = m_slots[*index].id;
        m_settingsKind = m_slots[*index].kind;
    }
    if (m_settingsSlot == index && m_settingsSlotID == id)
        return;
    m_settingsSlot = index;
    m_settingsSlotID = id;
    emit panelsChanged();
}

void DrawerModel::setPaletteOpen(bool open)
{
    if (m_paletteOpen == open)
        return;
    m_paletteOpen = open;
    emit panelsChanged();
}

void DrawerModel::setArmed(std::optional<WidgetKind> kind)
{
    if (m_armed == kind)
        return;
    m_armed = kind;
    emit armedChanged();
}

void DrawerModel::openPalette()
{
    setPickerSlot(std::nullopt);
    setPaletteOpen(true);
}

void DrawerModel::closePanels()
{
    const bool changed = m_pickerSlot || m_settingsSlot || m_paletteOpen || m_pickerSlotID || m_settingsSlotID;
    m_pickerSlot.reset();
    m_pickerSlotID.reset();
    m_settingsSlot.reset();
    m_settingsSlotID.reset();
    m_paletteOpen = false;
    if (changed)
        emit panelsChanged();
}

void DrawerModel::setOpen(bool open)
{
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
    const WidgetKind old = m_slots[index].kind;
    const QUuid id = m_slots[index].id;
    {
        const AnimationScope scope(*this, Animation::quickEase);
        // Settings keys the new kind does not know ride along, so switching back finds them again.
        m_slots[index].kind = kind;
        storeSlots();
    }
    if (old == WidgetKind(u"irc") && kind != WidgetKind(u"irc"))
        discardIrcLater(id);
    setFocusedSlot(index);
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
    const QPointer<DrawerModel> model(this);
    return WidgetSetConfig([model, id, kind](const QString& key, const QString& value) {
        // Hop to the main thread first: only there may the model be looked at, gone or not.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [model, id, kind, key, value] {
                if (!model)
                    return;
                const int index = model->indexOf(id);
                if (index < 0 || model->m_slots[index].kind != kind)
                    return;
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
    context.widgetSetConfig = configWriter(slot.id, slot.kind);
    context.widgetSlotIndex = index;
    context.widgetSlotID = slot.id;
    return context;
}

void DrawerModel::addSlot()
{
    const AnimationScope scope(*this, Animation::drawerSpring);
    setOpen(true);
    if (m_slots.size() >= maxSlots)
        return;
    const QList<WidgetKind>& kinds = m_rules.kinds();
    m_slots.append(kinds.isEmpty() ? WidgetSlot() : WidgetSlot(kinds[random(quint32(kinds.size()))]));
    storeSlots();
}

void DrawerModel::remove(const WidgetSlot& slot)
{
    if (m_slots.size() >= 2) {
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
    setFocusedSlot(std::min(m_focusedSlot, slotCount() - 1));
}

void DrawerModel::focus(int index)
{
    if (!contains(index))
        return;
    openDrawer();
    setFocusedSlot(index);
    setKeyFocusSlot(index);
}

void DrawerModel::focusTerminal()
{
    setKeyFocusSlot(std::nullopt);
}

void DrawerModel::cycleFocus(int delta)
{
    const qint64 ring = qint64(m_slots.size()) + 1;
    const qint64 current = m_keyFocusSlot ? qint64(*m_keyFocusSlot) + 1 : 0;
    const qint64 position = ((current + delta) % ring + ring) % ring;
    if (position == 0)
        focusTerminal();
    else
        focus(int(position - 1));
}

void DrawerModel::openPicker(std::optional<int> index)
{
    const int target = index.value_or(m_focusedSlot);
    if (!contains(target))
        return;
    openDrawer();
    setPaletteOpen(false);
    setFocusedSlot(target);
    setPickerSlot(target);
}

void DrawerModel::openSettings(int index)
{
    if (!contains(index))
        return;
    openDrawer();
    setPickerSlot(std::nullopt);
    setPaletteOpen(false);
    setFocusedSlot(index);
    setSettingsSlot(index);
}
