/*
 * Carries out a decision through the virtual open() and reveal(): a failed call yields its own
 * message, while a successful reveal and a blocked link get their text from LinkPolicy::notice().
 */
#include "core/shell/LinkOpener.h"

std::optional<QString> LinkOpener::follow(const LinkPolicy::Decision& decision)
{
    using Kind = LinkPolicy::Decision::Kind;
    switch (decision.kind) {
    case Kind::open:
        if (!open(decision.url))
            return QStringLiteral("Link not opened \u2014 no application accepted it");
        return std::nullopt;
    case Kind::reveal:
        if (!reveal(decision.url))
            return QStringLiteral("Link not opened \u2014 the file manager could not be reached");
        return LinkPolicy::notice(decision);
    case Kind::blocked:
        return LinkPolicy::notice(decision);
    }
    return std::nullopt;
}
