#pragma once
// Waits for a window's layout instead of a fixed time: a layout lands over a few posted requests, and
// a loaded machine delivers them late. Pictures taken after this see the final geometry.
#include "support/TestLoop.h"

#include <QElapsedTimer>
#include <QList>
#include <QRect>
#include <QWidget>

namespace TestLoop {

// Runs the loop until no widget of `root` has moved, resized, shown or hidden for `quietMs` (longer than
// an animation's frame, so a slide that has not ticked yet is not taken for rest), or until `capMs`
// passes (an animation that never ends stops the wait there; the picture then tells).
inline void settle(const QWidget& root, int quietMs = 150, int capMs = 5000)
{
    const auto shape = [&root] {
        QList<QRect> out{root.geometry()};
        for (const QWidget* child : root.findChildren<QWidget*>())
            out << (child->isVisible() ? child->geometry() : QRect());
        return out;
    };
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer still;
    still.start();
    QList<QRect> last = shape();
    while (still.elapsed() < quietMs && clock.elapsed() < capMs) {
        flush();
        QThread::msleep(5);
        flush();
        const QList<QRect> now = shape();
        if (now != last)
            still.restart();
        last = now;
    }
}

} // namespace TestLoop
