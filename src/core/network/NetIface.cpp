/*
 * Maps a kind to its label and back; kindFrom() compares against label() itself, so the two
 * directions cannot drift apart, and unknown text gives none.
 */
#include "core/network/NetIface.h"

QString NetIface::label(Kind kind)
{
    switch (kind) {
    case Kind::wifi:
        return QStringLiteral("WI-FI");
    case Kind::ethernet:
        return QStringLiteral("ETHERNET");
    case Kind::other:
        break;
    }
    return QStringLiteral("LINK");
}

std::optional<NetIface::Kind> NetIface::kindFrom(const QString& text)
{
    for (Kind kind : {Kind::wifi, Kind::ethernet, Kind::other})
        if (label(kind) == text)
            return kind;
    return std::nullopt;
}
