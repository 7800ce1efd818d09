#pragma once
// What the Qt benchmarks share before they measure: their "--name value" options, and where they draw.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace BenchArgs {

// The value given after `name` ("--frames 20"), if any.
inline std::optional<QString> value(const QStringList& args, const QString& name)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args[at + 1];
}

// Without a display, draw offscreen; call before the application object exists.
inline void offscreenUnlessDisplay()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace BenchArgs
