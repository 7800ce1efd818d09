#include "core/term/ShellSetup.h"

#include <QUuid>

namespace ShellSetup {

const QString& token()
{
    // Function-local static: made once, thread-safe, never written to disk.
    static const QString value = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    return value;
}

} // namespace ShellSetup
