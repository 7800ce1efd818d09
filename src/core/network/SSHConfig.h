#pragma once
// The host aliases of the user's ssh configuration, for the host pickers of the slot settings and the
// "no host" hints of the SSH widgets. Read afresh on every call, so edits show up without a watch.
#include <QString>
#include <QStringList>

namespace SSHConfig {

// The aliases on "Host" lines of <home>/.ssh/config and the files it includes (three levels deep), in
// order of first appearance, each once (case-sensitive). Patterns ("*", "?") and negations ("!") are
// left out, as are hosts of "Match" blocks. Missing or unreadable files add nothing.
QStringList hosts(const QString& homeDirectory);

} // namespace SSHConfig

namespace SSH {

// SSHConfig::hosts() of the user's home folder.
QStringList hosts();

} // namespace SSH
