#pragma once
// What the drawer model tests share: the application object, a hand-driven clock with its timers, a
// scripted random source, and a drawer on a settings file of its own that can be "relaunched".
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerStore.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/drawer/TaskTimer.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "support/DrawerStoreKinds.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace DrawerTest {

using std::chrono::milliseconds;

inline QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "core_drawer_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *instance;
}

// Runs queued calls until none is left.
inline void drain()
{
    app();
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs the loop until `done` holds (for replies from a real bus); false when it never does.
inline bool waitUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    app();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Virtual time: timers expire only when the test advances the clock, in due order.
class ManualTimers {
public:
    TaskTimer::Factory factory()
    {
        return [state = m_state](TaskTimer::Timeout timeout) -> std::unique_ptr<TaskTimer> {
            return std::make_unique<Timer>(state, std::move(timeout));
        };
    }

    milliseconds now() const { return m_state->now; }

    void advance(milliseconds by)
    {
        const milliseconds target = m_state->now + by;
        while (true) {
            std::shared_ptr<Entry> next;
            for (const auto& weak : m_state->entries)
                if (auto entry = weak.lock(); entry && entry->active && entry->due <= target)
                    if (!next || entry->due < next->due || (entry->due == next->due && entry->order < next->order))
                        next = entry;
            if (!next)
                break;
            m_state->now = next->due;
            if (next->repeating)
                next->due += next->interval;
            else
                next->active = false;
            const TaskTimer::Timeout timeout = next->timeout;
            if (timeout)
                timeout();
        }
        m_state->now = target;
    }

private:
    struct Entry {
        bool active = false;
        bool repeating = false;
        milliseconds interval{0};
        milliseconds due{0};
        quint64 order = 0;
        TaskTimer::Timeout timeout;
    };
    struct State {
        milliseconds now{0};
        quint64 starts = 0;
        std::vector<std::weak_ptr<Entry>> entries;
    };
    class Timer final : public TaskTimer {
    public:
        Timer(std::shared_ptr<State> state, Timeout timeout)
            : m_state(std::move(state)), m_entry(std::make_shared<Entry>())
        {
            m_entry->timeout = std::move(timeout);
            m_state->entries.push_back(m_entry);
        }
        void start(milliseconds interval, bool repeating) override
        {
            m_entry->active = true;
            m_entry->repeating = repeating;
            m_entry->interval = interval;
            m_entry->due = m_state->now + interval;
            m_entry->order = ++m_state->starts;
        }
        void stop() override { m_entry->active = false; }
        bool isActive() const override { return m_entry->active; }

    private:
        std::shared_ptr<State> m_state;
        std::shared_ptr<Entry> m_entry;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Answers from a script first, then with `fallback` (clamped into range); records every bound asked.
struct Dice {
    std::deque<quint32> script;
    std::function<quint32(quint32)> fallback = [](quint32) { return 0u; };
    std::vector<quint32> bounds;

    DrawerModel::Random source()
    {
        return [this](quint32 bound) {
            bounds.push_back(bound);
            if (!script.empty()) {
                const quint32 next = script.front();
                script.pop_front();
                return next;
            }
            return fallback(bound);
        };
    }
};

inline const QDateTime& testStart()
{
    static const QDateTime start(QDate(2024, 5, 17), QTime(12, 0), QTimeZone::utc());
    return start;
}

// A drawer on a settings file in a temporary folder, on virtual time and scripted dice.
struct DrawerFixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    ManualTimers timers;
    Dice dice;
    // Milliseconds the clock moves on after each reading, beyond the timers' virtual time.
    qint64 clockStep = 0;
    qint64 clockDrift = 0;
    // The table the drawer is made with: the application's, unless a test hands it its own.
    WidgetRules rules = allWidgetRules();
    std::unique_ptr<DrawerModel> drawer;
    // One window's state of the drawer, made with it.
    std::unique_ptr<DrawerWindowState> window;

    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(settingsPath());
    }
    void TearDown() override
    {
        window.reset();
        drawer.reset();
        drain();
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.json")); }

    DrawerModel::Environment environment()
    {
        DrawerModel::Environment env;
        env.random = dice.source();
        env.timers = timers.factory();
        env.now = [this] {
            const QDateTime now = testStart().addMSecs(timers.now().count() + clockDrift);
            clockDrift += clockStep;
            return now;
        };
        return env;
    }

    DrawerModel& make()
    {
        window.reset();
        drawer.reset();
        drawer = std::make_unique<DrawerModel>(*defaults, rules, environment());
        window = std::make_unique<DrawerWindowState>(*drawer);
        return *drawer;
    }

    // Stores `slotList` as a previous run left it, then starts the drawer on it.
    DrawerModel& makeWith(const QList<WidgetSlot>& slotList)
    {
        Store::storeSlots(*defaults, slotList);
        return make();
    }

    // Quits and starts again on what reached the settings file.
    DrawerModel& relaunch()
    {
        window.reset();
        drawer.reset();
        drain();
        defaults->sync();
        defaults = std::make_unique<Defaults>(settingsPath());
        return make();
    }

    QList<WidgetSlot> storedSlots() const
    {
        return Store::decodeSlots(defaults->string(DrawerStore::slotsKey).toUtf8()).value_or(QList<WidgetSlot>{});
    }
};

inline QList<WidgetKind> kindsOf(const QList<WidgetSlot>& slotList)
{
    QList<WidgetKind> kinds;
    for (const WidgetSlot& slot : slotList)
        kinds.append(slot.kind);
    return kinds;
}

inline QList<WidgetSlot> slotsOf(std::initializer_list<WidgetKind> kinds)
{
    QList<WidgetSlot> slotList;
    for (WidgetKind kind : kinds)
        slotList.append(WidgetSlot(kind));
    return slotList;
}

} // namespace DrawerTest
