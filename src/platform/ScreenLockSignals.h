#pragma once
// Where the desktop tells us that nobody can see the program: the screen is locked, the displays
// blank, the machine goes to sleep, or the login session is switched away. Each signal carries true
// when the cause begins and false when it ends; repeats are allowed and harmless.
#include <QObject>

class ScreenLockSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScreenLockSignals() override;

    // Whether the login session reports its screen locked right now. Answers from what the source
    // already knows; never waits on the desktop.
    virtual bool sessionLocked() const = 0;

signals:
    void screenLocked(bool locked);
    void screensAsleep(bool asleep);
    void systemAsleep(bool asleep);
    void sessionInactive(bool inactive);
};
