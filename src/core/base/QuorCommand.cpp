/*
 * Builds commands by kind and compares them: each factory fills just its kind's payload, and
 * equality reads those same fields, so a new payload field needs both.
 */
#include "core/base/QuorCommand.h"

QuorCommand QuorCommand::theme(const QString& name)
{
    QuorCommand command{Kind::theme};
    command.text = name;
    return command;
}

QuorCommand QuorCommand::prompt(const QString& style)
{
    QuorCommand command{Kind::prompt};
    command.text = style;
    return command;
}

QuorCommand QuorCommand::widget(qint64 slot, const QString& kind)
{
    QuorCommand command{Kind::widget};
    command.slot = slot;
    command.widgetKind = kind;
    return command;
}

QuorCommand QuorCommand::snap(const QString& path)
{
    QuorCommand command{Kind::snap};
    command.path = path;
    return command;
}

QuorCommand QuorCommand::tabName(const std::optional<QString>& name)
{
    QuorCommand command{Kind::tabName};
    command.name = name;
    return command;
}

bool QuorCommand::operator==(const QuorCommand& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::theme:
    case Kind::prompt:
        return text == other.text;
    case Kind::widget:
        return slot == other.slot && widgetKind == other.widgetKind;
    case Kind::snap:
        return path == other.path;
    case Kind::tabName:
        // An absent name and a present but empty one differ, since std::optional compares presence
        // first.
        return name == other.name;
    case Kind::hack:
    case Kind::drawer:
    case Kind::clear:
        return true;
    }
    // Reached only by a kind without a case above; such a command would not equal even its own
    // copy.
    return false;
}
