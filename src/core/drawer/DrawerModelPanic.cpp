// DrawerModel: shuffle, panic mode and the slot titles.
#include "core/base/TimelineEpoch.h"
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerStore.h"
#include "core/drawer/DrawerWindowState.h"
#include "platform/Defaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <chrono>

namespace {

// What the settings file on disk holds under "panicSaved". The settings object keeps a write it could
// not put on disk and answers later reads from memory, so only the file tells whether the saved drawer
// would survive a restart.
std::optional<PanicSnapshot> snapshotOnDisk(const QString& fileName, const WidgetRules& kinds)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue stored = document.object().value(DrawerStore::panicKey);
    if (!stored.isString())
        return std::nullopt;
    return DrawerStore::decodeSnapshot(stored.toString().toUtf8(), kinds);
}

} // namespace

// --- shuffle -------------------------------------------------------------------------------------------

void DrawerModel::setShuffle(bool shuffle)
{
    const bool changed = m_shuffle != shuffle;
    m_shuffle = shuffle;
    DrawerStore::storeShuffle(m_defaults, shuffle);
    if (changed)
        emit shuffleChanged(shuffle);
    scheduleShuffle();
}

void DrawerModel::scheduleShuffle()
{
    m_timer->stop();
    if (m_shuffle)
        m_timer->start(std::chrono::milliseconds(qint64(shuffleInterval * 1000)), true);
}

void DrawerModel::rotate()
{
    if (panicOn())
        return;
    const AnimationScope scope(*this, Animation::shuffleEase);
    shuffleStep();
}

void DrawerModel::shuffleStep()
{
    const QList<WidgetKind>& kinds = m_rules.kinds();
    const qsizetype count = m_slots.size();
    for (qsizetype index = 0; index < count && index < m_slots.size(); ++index) {
        WidgetSlot& slot = m_slots[index];
        // A slot whose picker or settings editor is open waits: changing its kind under the editor would
        // close it and lose what the user typed.
        if (slot.pinned || std::any_of(m_windows.cbegin(), m_windows.cend(),
                                       [&](const DrawerWindowState* w) { return w->edits(slot.id); }))
            continue;
        QList<WidgetKind> others;
        for (const WidgetKind& kind : kinds)
            if (kind != slot.kind)
                others.append(kind);
        if (others.isEmpty())
            continue;
        const WidgetKind old = slot.kind;
        const QUuid id = slot.id;
        slot.kind = others[random(quint32(others.size()))];
        storeSlots();
        if (old == WidgetKind(u"irc"))
            discardIrcLater(id);
    }
}

// --- panic mode ----------------------------------------------------------------------------------------

void DrawerModel::togglePanic()
{
    if (panicOn())
        leavePanic();
    else
        enterPanic();
}

quint64 DrawerModel::nowMilliseconds() const
{
    const qint64 ms = m_env.now().toMSecsSinceEpoch() - timelineEpoch().toMSecsSinceEpoch();
    return ms < 0 ? 0 : quint64(ms);
}

bool DrawerModel::storeSnapshot(const PanicSnapshot& snapshot)
{
    DrawerStore::storePanic(m_defaults, snapshot);
    m_defaults.sync();
    if (snapshotOnDisk(m_defaults.fileName(), m_rules) == snapshot)
        return true;
    // A half-done write must not bring the drawer up in panic mode at the next start.
    DrawerStore::removePanic(m_defaults);
    return false;
}

void DrawerModel::enterPanic()
{
    if (m_panicSaved)
        return;
    // The slots are overwritten below; without a stored copy the user's drawer would be gone after a
    // restart, so nothing changes unless the copy is safely on disk.
    const PanicSnapshot snapshot{m_slots, m_isOpen, m_shuffle};
    if (!storeSnapshot(snapshot)) {
        qWarning("QuorTerm: panic — could not store the saved drawer in %s; panic mode not entered",
                 qPrintable(m_defaults.fileName()));
        emit panicFailed(tr("Hack mode stays off: the drawer could not be saved to %1.").arg(m_defaults.fileName()));
        return;
    }
    m_panicSaved = snapshot;
    emit panicChanged(true);

    setOpen(true);
    setShuffle(false);

    // Each slot gets one of busy's panic looks, dealt from a shuffled deck, and a seed of its own.
    QList<WidgetConfig> looks = m_rules.of(WidgetKind(u"busy")).panicLooks;
    if (looks.isEmpty())
        looks.append(WidgetConfig{});
    for (qsizetype index = looks.size() - 1; index > 0; --index)
        looks.swapItemsAt(index, qsizetype(random(quint32(index + 1))));

    const AnimationScope scope(*this, Animation::standard);
    for (qsizetype index = 0; index < m_slots.size(); ++index) {
        const quint64 seed = nowMilliseconds() + quint64(index + 1) * seedStep;
        WidgetSlot& slot = m_slots[index];
        slot.kind = WidgetKind(u"busy");
        slot.pinned = true;
        slot.config = looks[index % looks.size()];
        slot.config.insert(QStringLiteral("seed"), QString::number(seed));
        storeSlots();
    }
}

void DrawerModel::leavePanic()
{
    if (!m_panicSaved)
        return;
    const PanicSnapshot snapshot = *m_panicSaved;
    m_panicSaved.reset();
    {
        const AnimationScope scope(*this, Animation::standard);
        // The restored list goes to the settings before the saved copy leaves them.
        m_slots = snapshot.slotList.isEmpty() ? DrawerStore::defaultSlots() : snapshot.slotList;
        storeSlots();
        DrawerStore::removePanic(m_defaults);
        emit panicChanged(false);
        setOpen(snapshot.isOpen);
        setShuffle(snapshot.shuffle);
    }
}

// --- titles --------------------------------------------------------------------------------------------

QString DrawerModel::displayTitle(int index) const
{
    if (!contains(index))
        return {};
    const WidgetSlot& slot = m_slots[index];
    const auto& slotTitle = m_rules.of(slot.kind).slotTitle;
    if (!slotTitle)
        return m_rules.of(slot.kind).title();
    const QString title = slotTitle(slot.config, index);
    int position = 0;
    for (int each = 0; each <= index; ++each)
        if (m_slots[each].kind == slot.kind && slotTitle(m_slots[each].config, each) == title)
            ++position;
    return position >= 2 ? title + u' ' + QString::number(position) : title;
}
