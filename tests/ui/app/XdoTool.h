#pragma once
// Real input for the tests that run under a window manager: xdotool moves the X pointer, clicks and types
// through the X server, so the events reach the program the way a user's do.
#include "support/TestLoop.h"

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace XdoTool {

inline void run(const QStringList& args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
}

// xdotool's words for a person's click at `global` on the screen, `count` times with `button`: the button
// goes down, stays down about 100 ms and comes up.
inline QStringList clickArgs(QPoint global, int count = 1, int button = 1)
{
    const QString b = QString::number(button);
    QStringList args{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                     QString::number(global.y())};
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            args << QStringLiteral("sleep") << QStringLiteral("0.05");
        args << QStringLiteral("mousedown") << b << QStringLiteral("sleep") << QStringLiteral("0.1")
             << QStringLiteral("mouseup") << b;
    }
    return args;
}

// Clicks `count` times at `at` in `widget` (its centre by default) as a person does, and the program's
// loop runs all the while, so it handles the press and whatever follows from it (a menu's own loop
// included) before the release comes.
inline void click(const QWidget* widget, std::optional<QPoint> at = std::nullopt, int count = 1, int button = 1)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  clickArgs(widget->mapToGlobal(at.value_or(widget->rect().center())), count, button));
    if (!xdotool.waitForStarted())
        return;
    TestLoop::waitUntil([&] { return xdotool.state() == QProcess::NotRunning; });
}

inline void type(const QString& text)
{
    run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// Chords as xdotool names them: "ctrl+shift+q", "Escape", "Return".
inline void key(const QString& chord)
{
    run({QStringLiteral("key"), chord});
}

} // namespace XdoTool
