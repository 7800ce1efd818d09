#pragma once
// The widget drawer's one model, shared by every window: the slots (one to five), whether the drawer is
// open, shuffle and panic mode. The slots, the shuffle flag and the panic snapshot live in the settings;
// the open state does not (the drawer is open on every start). What the user does with the drawer in a
// window (the focused and keyboard slot, the open panels, the armed kind) is that window's own
// (DrawerWindowState): shared, a new window would take the keyboard or the panel of another.
//
// Menus and the shell's verbs number slots from 1; everything here takes a 0-based index, and an index
// outside the list does nothing. Panels and widgets that write later (a widget's setConfig, an open
// picker or settings editor) address their slot by id instead, because indexes shift under them when a
// slot is removed, shuffled or replaced by panic mode.
//
// Main thread only.
#include "core/drawer/PanicSnapshot.h"
#include "core/drawer/TaskTimer.h"
#include "core/drawer/WidgetSlot.h"
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetContext.h"
#include "core/widgetkit/WidgetKind.h"
#include "core/widgetkit/WidgetRules.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class Defaults;
class DrawerWindowState;

class DrawerModel : public QObject {
    Q_OBJECT
public:
    // Uniform in [0, bound); bound is at least 1.
    using Random = std::function<quint32(quint32 bound)>;
    using Clock = std::function<QDateTime()>;

    // What tests replace; an empty member takes the real one.
    struct Environment {
        Random random;
        Clock now;
        TaskTimer::Factory timers;
    };

    // The motion a view should give the change it is redrawing (see animation()).
    enum class Animation {
        none,
        drawerSpring, // response 0.35 s, damping 0.85
        quickEase,    // ease-in-out 0.25 s
        shuffleEase,  // ease-in-out 0.4 s
        standard,     // the toolkit's default
    };

    static constexpr int maxSlots = 5;
    static constexpr double shuffleInterval = 30.0;
    static constexpr quint64 seedStep = 0x9E3779B97F4A7C15ull;

    // `rules` is every kind's settings and checks, joined by the application from the widget subsystems.
    DrawerModel(Defaults& defaults, WidgetRules rules, Environment environment = {}, QObject* parent = nullptr);
    ~DrawerModel() override;

    // --- state -------------------------------------------------------------------------------------
    const WidgetRules& rules() const { return m_rules; }
    // The settings store the drawer keeps its slots in.
    Defaults& defaults() const { return m_defaults; }
    bool isOpen() const { return m_isOpen; }
    const QList<WidgetSlot>& slotList() const { return m_slots; }
    int slotCount() const { return int(m_slots.size()); }
    bool contains(int index) const { return index >= 0 && index < m_slots.size(); }
    // -1 when no slot has the id.
    int indexOf(const QUuid& id) const;
    bool shuffle() const { return m_shuffle; }
    const std::optional<PanicSnapshot>& panicSaved() const { return m_panicSaved; }
    bool panicOn() const { return m_panicSaved.has_value(); }

    // The hint of the change being published; none outside a change. Views read it in their slots.
    Animation animation() const { return m_animation; }

    // --- direct writes (views and menu commands) ---------------------------------------------------
    // Replaces the whole list and stores it. An empty list is refused: the drawer always has a slot.
    void setSlotList(const QList<WidgetSlot>& slotList);
    void setPinned(const QUuid& id, bool pinned);
    // Stores the flag and restarts the 30-second wait (also when it is already on).
    void setShuffle(bool shuffle);

    // --- operations ---------------------------------------------------------------------------------
    void toggle();
    // A window's DrawerWindowState::set also makes the slot its focused slot.
    void set(int index, WidgetKind kind);
    // Blank values (spaces and tabs only) are dropped; kept values are stored as given.
    void setConfig(int index, const WidgetConfig& config);
    void addSlot();
    // Removes the slot with `slot`'s id, unless it is the only slot.
    void remove(const WidgetSlot& slot);

    // By id, for panels and widgets that act some time after they were opened or built.
    void set(const QUuid& id, WidgetKind kind);
    // Dropped (false) when the slot is gone or no longer shows `expectedKind`: the settings were made
    // for that kind of that slot.
    bool setConfig(const QUuid& id, WidgetKind expectedKind, const WidgetConfig& config);
    // A widget's write-back of one setting; callable from any thread, applied later on the main thread.
    WidgetSetConfig configWriter(const QUuid& id, WidgetKind kind);
    // The context of the widget in slot `index`, with the drawer-wide flag and scale; the defaults (with
    // that flag and scale) for an index outside the list. Its writer is bound to the slot's id and kind.
    WidgetContext contextFor(int index, bool widgetsActive, double panelScale, const WidgetServices& services = {});

    // --- shuffle, panic mode, titles ------------------------------------------------------------------
    // One shuffle step now, unless panic mode is on.
    void rotate();
    void togglePanic();
    // The slot header's title; busy slots are named by their style and numbered from the second slot
    // of a style on. Empty for an index outside the list.
    QString displayTitle(int index) const;

    // A widget secret in the keyring was written or removed: tells every widget of the drawer.
    void noteSecretsChanged() { emit quorTermSecretsChanged(); }

signals:
    void openChanged(bool isOpen);
    void slotsChanged();
    void shuffleChanged(bool shuffle);
    void panicChanged(bool on);
    // Panic mode could not be entered because the saved drawer could not be stored; the text says so.
    void panicFailed(const QString& message);
    // The slot stopped being an IRC slot; its connection is to go. Emitted after the operation returned.
    void discardIrcConnection(const QUuid& slotID);
    // A widget secret in the keyring was written or removed; widgets holding one read it again.
    void quorTermSecretsChanged();

private:
    friend class DrawerWindowState;

    // Publishes the changes made while it lives with its hint; nested scopes restore the outer hint.
    class AnimationScope {
    public:
        AnimationScope(DrawerModel& model, Animation animation) : m_model(model), m_previous(model.m_animation)
        {
            model.m_animation = animation;
        }
        ~AnimationScope() { m_model.m_animation = m_previous; }
        AnimationScope(const AnimationScope&) = delete;
        AnimationScope& operator=(const AnimationScope&) = delete;

    private:
        DrawerModel& m_model;
        Animation m_previous;
    };

    void load();
    void storeSlots();
    void setOpen(bool open);
    void openDrawer();
    void scheduleShuffle();
    void shuffleStep();
    void discardIrcLater(const QUuid& id);
    void enterPanic();
    void leavePanic();
    bool storeSnapshot(const PanicSnapshot& snapshot);
    quint64 nowMilliseconds() const;
    quint32 random(quint32 bound) const;

    Defaults& m_defaults;
    const WidgetRules m_rules;
    Environment m_env;
    bool m_isOpen = true;
    QList<WidgetSlot> m_slots;
    bool m_shuffle = false;
    std::optional<PanicSnapshot> m_panicSaved;
    std::unique_ptr<TaskTimer> m_timer;
    // The windows' own states; a shuffle leaves the slots they are editing alone.
    QList<const DrawerWindowState*> m_windows;
    Animation m_animation = Animation::none;
};
