#pragma once
// Real input for the tests that run under a window manager: xdotool moves the X pointer, clicks and types
// through the X server, so the events reach the program the way a user's do.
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

// Clicks `count` times at `at` in `widget` (its centre by default).
inline void click(const QWidget* widget, std::optional<QPoint> at = std::nullopt, int count = 1)
{
    const QPoint global = widget->mapToGlobal(at.value_or(widget->rect().center()));
    run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
         QStringLiteral("1")});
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
