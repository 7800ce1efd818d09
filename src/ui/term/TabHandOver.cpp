/*
 * Moves the keyboard from one window to another in steps, keeping the replaced windows on screen
 * until they can go. replace() and hold() record an open hand-over in m_passes, and either news of
 * a new key window or the shared timer advances it. Both paths walk the records first, collecting
 * the windows to hide and the windows that ask again, then give the two lists to finish(), which
 * acts on them. prune() follows these changes and keeps the timer running only while a record is
 * open.
 */
#include "ui/term/TabHandOver.h"

#include "ui/focus/ActiveWindow.h"

#include <algorithm>
#include <utility>

TabHandOver::TabHandOver(ActiveWindow& activeWindow, std::function<bool(const QWidget&)> reselected, QObject* parent)
    : QObject(parent), m_activeWindow(activeWindow), m_reselected(std::move(reselected))
{
    m_ticks.setInterval(focusWaitMs);
    connect(&m_ticks, &QTimer::timeout, this, &TabHandOver::tick);
    connect(&m_activeWindow, &ActiveWindow::changed, this, &TabHandOver::keyChanged);
}

void TabHandOver::replace(QWidget& shown, const QList<QWidget*>& others)
{
    // Shown again before it went (a quick switch back): it no longer leaves.
    for (Pass& pass : m_passes)
        if (pass.stage == Stage::Waiting)
            pass.others.removeAll(&shown);
    QList<QPointer<QWidget>> pending;
    // A window that is already hidden needs no hand-over, so only visible ones are recorded.
    for (QWidget* other : others)
        if (other && other != &shown && other->isVisible())
            pending.append(other);
    if (!pending.isEmpty()) {
        const auto open = std::find_if(m_passes.begin(), m_passes.end(), [&shown](const Pass& pass) {
            return pass.stage == Stage::Waiting && pass.shown == &shown;
        });
        // Adding to the open record keeps its tick count, so a second replace() for the same
        // window does not lengthen the wait.
        if (open != m_passes.end())
            open->others.append(pending);
        else
            m_passes.push_back(Pass{&shown, pending, Stage::Waiting, 0});
        // When the shown window is key already, no further change may come to end the wait, so the
        // news is delivered by hand.
        if (m_activeWindow.isKey(&shown)) {
            keyChanged(&shown);
            return;
        }
    }
    prune();
}

void TabHandOver::hold(QWidget& moved, QWidget& neighbour)
{
    m_passes.push_back(Pass{&moved, {&neighbour}, Stage::Holding, 0});
    prune();
    // A neighbour that is key already may bring no change to react to, so the moved window asks at
    // once.
    if (m_activeWindow.isKey(&neighbour))
        ask(moved);
}

TabHandOver::Stage TabHandOver::stage(const QWidget* window) const
{
    for (const Pass& pass : m_passes)
        if (pass.stage != Stage::Settled && pass.shown == window)
            return pass.stage;
    return Stage::Settled;
}

bool TabHandOver::leaving(const QWidget* window) const
{
    return window && std::any_of(m_passes.begin(), m_passes.end(), [window](const Pass& pass) {
               return pass.stage == Stage::Waiting && pass.others.contains(window);
           });
}

bool TabHandOver::heldByOther(const Pass& pass) const
{
    QWidget* key = m_activeWindow.window();
    return key && std::any_of(pass.others.begin(), pass.others.end(),
                              [key](const QPointer<QWidget>& other) { return other == key; });
}

void TabHandOver::keyChanged(QWidget* window)
{
    QList<QPointer<QWidget>> hiding;
    QList<QPointer<QWidget>> asking;
    for (Pass& pass : m_passes) {
        if (!window || pass.shown == nullptr)
            continue;
        if (pass.stage == Stage::Waiting && pass.shown == window)
            hiding.append(settle(pass));
        else if (pass.stage == Stage::Holding && pass.others.contains(window))
            asking.append(pass.shown);
    }
    finish(hiding, asking);
}

void TabHandOver::tick()
{
    QList<QPointer<QWidget>> hiding;
    QList<QPointer<QWidget>> asking;
    for (Pass& pass : m_passes) {
        ++pass.ticks;
        switch (pass.stage) {
        case Stage::Waiting:
            // With focusWaitTries at 5, ticks 1 to 4 may ask again and the fifth settles whoever
            // has the keyboard. The timer is shared, so a record added while it runs can get its
            // first tick sooner than focusWaitMs.
            if (pass.shown && pass.shown->isVisible() && heldByOther(pass) && pass.ticks < focusWaitTries)
                asking.append(pass.shown);
            else
                hiding.append(settle(pass));
            break;
        case Stage::Holding:
            // With holdTicks at 2, only the first tick can ask again; the second ends the record.
            if (pass.ticks >= holdTicks)
                settle(pass);
            else if (pass.shown && heldByOther(pass))
                asking.append(pass.shown);
            break;
        case Stage::Settled:
            break;
        }
    }
    finish(hiding, asking);
}

QList<QPointer<QWidget>> TabHandOver::settle(Pass& pass)
{
    // Only a Waiting record gives up its windows for hiding. A Holding one returns nothing, so the
    // neighbour stays on screen.
    if (std::exchange(pass.stage, Stage::Settled) != Stage::Waiting)
        return {};
    return std::exchange(pass.others, {});
}

void TabHandOver::finish(const QList<QPointer<QWidget>>& hiding, const QList<QPointer<QWidget>>& asking)
{
    // After the records are put right: hiding or asking may move the keyboard, and the news comes back here.
    prune();
    // The selection is checked just before hiding, as it may have changed since the window was
    // recorded.
    for (const QPointer<QWidget>& other : hiding)
        if (other && !m_reselected(*other))
            other->hide();
    for (const QPointer<QWidget>& w : asking)
        if (w)
            ask(*w);
}

void TabHandOver::prune()
{
    m_passes.erase(std::remove_if(m_passes.begin(), m_passes.end(),
                                  [](const Pass& pass) { return pass.stage == Stage::Settled || !pass.shown; }),
                   m_passes.end());
    if (m_passes.empty())
        m_ticks.stop();
    else if (!m_ticks.isActive())
        m_ticks.start();
}

void TabHandOver::ask(QWidget& window)
{
    window.raise();
    window.activateWindow();
}
