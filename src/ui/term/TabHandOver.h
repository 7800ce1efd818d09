#pragma once
// Handing the screen and the keyboard from one window of a tab group to another. The window put on screen
// asks the window manager for the keyboard; the windows it replaces stay under it, at the same place,
// until it has it, so that keys typed meanwhile still reach a window. Which window is key is only ever
// asked of the ActiveWindow given, so a test drives every hand-over with a stand-in.
//
// A hand-over goes through named stages:
//   Waiting   the shown window asked for the keyboard; the windows it replaces stay on screen under it.
//             It ends (Settled: they hide) once the shown window is key, or at a tick where none of them
//             holds the keyboard, or after focusWaitTries ticks; at the ticks between, while one of them
//             still holds the keyboard, the shown window asks again.
//   Holding   a moved window asked for the keyboard while the neighbour that takes its old place is
//             still to be mapped; a window manager gives the window it maps the keyboard, so whenever the
//             neighbour becomes key the moved window asks again. It ends after holdTicks ticks.
//   Settled   over; the record goes.
// The ticks come every focusWaitMs while a hand-over is open; tick() is the same step for tests.
// Main thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class ActiveWindow;

class TabHandOver : public QObject {
    Q_OBJECT
public:
    enum class Stage { Waiting, Holding, Settled };

    // `reselected` answers whether a replaced window became its group's selected member again meanwhile
    // (a quick switch back): such a window is not hidden. `activeWindow` outlives the driver.
    TabHandOver(ActiveWindow& activeWindow, std::function<bool(const QWidget&)> reselected, QObject* parent = nullptr);

    // `shown` was just put on screen and asked for the keyboard in place of `others`.
    void replace(QWidget& shown, const QList<QWidget*>& others);
    // `moved` was just put in front of `neighbour`, which the window manager may map after it.
    void hold(QWidget& moved, QWidget& neighbour);

    // The stage of the hand-over to `window`: Settled when none is open.
    Stage stage(const QWidget* window) const;
    // A window still on screen under one that replaces it.
    bool leaving(const QWidget* window) const;

    // One step of the wait (the timer's).
    void tick();

    static constexpr int focusWaitMs = 1000;
    static constexpr int focusWaitTries = 5;
    static constexpr int holdTicks = 2;

private:
    struct Pass {
        QPointer<QWidget> shown;
        // Waiting: the windows it replaces; Holding: the neighbour.
        QList<QPointer<QWidget>> others;
        Stage stage = Stage::Waiting;
        int ticks = 0;
    };

    void keyChanged(QWidget* window);
    bool heldByOther(const Pass& pass) const;
    // Ends a hand-over; the windows to hide.
    QList<QPointer<QWidget>> settle(Pass& pass);
    void finish(const QList<QPointer<QWidget>>& hiding, const QList<QPointer<QWidget>>& asking);
    // Drops settled passes; the timer runs while one is open.
    void prune();
    static void ask(QWidget& window);

    ActiveWindow& m_activeWindow;
    std::function<bool(const QWidget&)> m_reselected;
    std::vector<Pass> m_passes;
    QTimer m_ticks;
};
