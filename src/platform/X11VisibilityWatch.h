#pragma once
// What the X server says of the program's top-level windows being covered: a window that other
// windows hide completely gets VisibilityNotify "fully obscured", which Qt does not pass on (a
// covered window stays "exposed" to it). The watch asks for those events on every window as it is
// mapped and reports each change; unmapping counts as uncovered, so a window shown again starts
// visible. Does nothing on other window systems.
#include <QAbstractNativeEventFilter>
#include <functional>

class QWindow;

class X11VisibilityWatch : public QAbstractNativeEventFilter {
public:
    using Report = std::function<void(QWindow* window, bool obscured)>;

    // Installs itself on the application (which must exist) until destroyed.
    explicit X11VisibilityWatch(Report report);
    ~X11VisibilityWatch() override;
    X11VisibilityWatch(const X11VisibilityWatch&) = delete;
    X11VisibilityWatch& operator=(const X11VisibilityWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void selectVisibility(unsigned int window);

    Report m_report;
    bool m_installed = false;
};
