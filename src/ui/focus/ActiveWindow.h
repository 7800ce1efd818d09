#pragma once
// Which window is key and whether the application is in front: what decides the current tab and whether
// the user is looking at a terminal. An object the application makes and hands to the tab registry, the
// shell bridges and the content views, so that a test, which shares a display with other test processes
// and cannot count on getting the keyboard, can hand them a stand-in for the window system. Main thread
// only.
#include <QObject>
#include <functional>

class QWidget;

class ActiveWindow : public QObject {
    Q_OBJECT
public:
    // Answers in place of the window system's; an empty function leaves that answer to the window system.
    struct Source {
        std::function<bool()> applicationActive;
        std::function<QWidget*()> window;
    };

    // The window system's answers and changes.
    explicit ActiveWindow(QObject* parent = nullptr);
    // The source's answers; while it names the key window (or says whether the application is in front),
    // the window system's own changes of that are not passed on, only announce()d ones.
    explicit ActiveWindow(Source source, QObject* parent = nullptr);

    // The application has a window with the keyboard.
    bool applicationActive() const;
    // The key window (QApplication::activeWindow()); none while the application is in the background.
    QWidget* window() const;
    bool isKey(const QWidget* window) const;

    // Tells everyone watching that `window` became key.
    void announce(QWidget* window);
    // Tells everyone watching that the application came to the front or went to the background.
    void announceApplicationActive(bool active);

signals:
    // A top-level window became key.
    void changed(QWidget* window);
    // The application came to the front or went to the background.
    void applicationActiveChanged(bool active);

private:
    Source m_source;
};
