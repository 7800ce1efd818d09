#pragma once
// The user's login name, as session-log names and the jack-in greeting use it.
#include <QString>

namespace LoginName {

// The account's name from the password database, else $USER, else $LOGNAME, else empty.
QString current();

} // namespace LoginName
