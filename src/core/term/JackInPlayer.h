#pragma once
// Walks the intro's script one step at a time and knows what to print when it is cut short.
#include "core/term/JackInIntro.h"

#include <optional>

struct JackInPlayer {
    QList<JackInIntro::Step> steps;
    QString name;
    qsizetype index = 0; // next step to play
    bool finished = false;

    explicit JackInPlayer(const QString& name);

    // The next step; none (and finished) once every step has been given.
    std::optional<JackInIntro::Step> next();
    // Ends the intro. None when it had ended already; empty text when every step was shown; else the
    // text that wipes the unfinished line and prints the access-granted lines.
    std::optional<QString> skip();
};
