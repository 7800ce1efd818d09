#include "ui/kit/HiddenWindowStore.h"

#include <QBackingStore>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

class Watcher : public QObject {
public:
    explicit Watcher(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Hide && !m_window->isVisible())
            release();
        else if (event->type() == QEvent::Show && m_released) {
            // An expose finds nothing dirty otherwise and would put the empty store on screen.
            m_released = false;
            m_window->update();
        }
        return false;
    }

private:
    void release()
    {
        QBackingStore* store = m_window->backingStore();
        const QWindow* handle = m_window->windowHandle();
        // A window that composes GL surfaces keeps its store: the composition owns textures of it.
        if (!store || !handle || handle->surfaceType() != QSurface::RasterSurface || store->size().isEmpty())
            return;
        store->resize(QSize(0, 0));
        m_released = true;
    }

    QWidget* m_window;
    bool m_released = false;
};

} // namespace

void HiddenWindowStore::install(QWidget* window)
{
    if (window)
        new Watcher(window);
}

bool HiddenWindowStore::holdsPixels(const QWidget* window)
{
    const QBackingStore* store = window ? window->backingStore() : nullptr;
    return store && !store->size().isEmpty();
}
