#pragma once
// A window its owner keeps at most one of (settings, help): made on the first request, then brought to
// the front on every later one. The owner holds the pointer, so a window that deleted itself is made
// again.
#include <QPointer>
#include <QWidget>

namespace KeptWindow {

template <class Window, class Make> Window* show(QPointer<Window>& kept, Make&& make)
{
    if (!kept)
        kept = make();
    kept->show();
    kept->raise();
    kept->activateWindow();
    return kept.data();
}

} // namespace KeptWindow
