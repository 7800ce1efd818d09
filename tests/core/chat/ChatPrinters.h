/*
 * Lets a failed comparison show parsed lines and routed input as readable text.
 */
#pragma once
// Readable failure messages for the chat rules' values.
#include "core/chat/IrcCommandRouter.h"
#include "core/chat/IrcParser.h"

#include <ostream>

inline void PrintTo(const IrcLine& line, std::ostream* out)
{
    *out << "{prefix ";
    if (line.prefix)
        PrintTo(*line.prefix, out);
    else
        *out << "none";
    *out << ", " << line.command.toStdString() << ", [";
    for (const QString& param : line.params) {
        PrintTo(param, out);
        *out << ' ';
    }
    *out << "]}";
}

inline void PrintTo(const IrcRoutedInput& routed, std::ostream* out)
{
    // Indexed by the enum's integer value, so the names have to follow the order of the
    // enumerators, and a new kind needs its name here.
    static const char* const kinds[] = {"channelMessage", "nickServ", "blocked", "literalSlash"};
    *out << kinds[int(routed.kind)] << '(';
    PrintTo(routed.text, out);
    *out << ')';
}
