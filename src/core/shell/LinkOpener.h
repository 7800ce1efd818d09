#pragma once
// The side of a link click that touches the desktop, behind an interface so the terminal's link handler
// can be exercised without launching anything.
#include "core/shell/LinkPolicy.h"

#include <QUrl>
#include <optional>

class LinkOpener {
public:
    virtual ~LinkOpener() = default;

    // Hands the URL to the desktop's handler for it; false when nothing took it.
    virtual bool open(const QUrl& url) = 0;
    // Shows the local file selected in the file manager without launching it; false when that failed.
    virtual bool reveal(const QUrl& url) = 0;

    // Carries out a policy decision and returns the toast for the session, none when there is nothing
    // to say.
    std::optional<QString> follow(const LinkPolicy::Decision& decision);
};
