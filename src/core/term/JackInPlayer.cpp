#include "core/term/JackInPlayer.h"

JackInPlayer::JackInPlayer(const QString& name) : steps(JackInIntro::script(name)), name(name) {}

std::optional<JackInIntro::Step> JackInPlayer::next()
{
    if (finished || index >= steps.size()) {
        finished = true;
        return std::nullopt;
    }
    return steps[index++];
}

std::optional<QString> JackInPlayer::skip()
{
    if (finished)
        return std::nullopt;
    finished = true;
    if (index >= steps.size())
        return QString();
    // Reset the colours and wipe the half-typed line before the closing banner.
    return QStringLiteral("\x1b[0m\r\x1b[2K") + JackInIntro::accessGrantedLine(name);
}
