#pragma once
// Which window is key and whether the application is in front: what decides the current tab and whether
// the user is looking at a terminal. One place, so that tests, which share a display with other test
// processes and cannot count on getting the keyboard, can stand in for the window system.
#include <functional>

class QObject;
class QWidget;

namespace ActiveWindow {

struct Source {
    std::function<bool()> applicationActive;
    std::function<QWidget*()> window;
};

// The application has a window with the keyboard.
bool applicationActive();
// The key window (QApplication::activeWindow()); none while the application is in the background.
bool isKey(const QWidget* window);
QWidget* window();

// Calls `changed` with every top-level window that becomes key, on the main thread, while `context`
// lives.
void watch(QObject* context, std::function<void(QWidget*)> changed);

// Replaces the window system's answers; while a source is set the window system's own changes are not
// passed on, only announce()d ones. An empty source restores the window system.
void setSource(Source source);
void announce(QWidget* window);

} // namespace ActiveWindow
