/*
 * Loads the pack on the first call and returns the same list afterwards.
 */
#include "core/ambient/CipherDropLines.h"

#include "core/ambient/TextPool.h"

namespace CipherDropLines {

const QStringList& all()
{
    static const QStringList pack = TextPool::load(QStringLiteral(":/ambient/CipherDropLines.txt"));
    return pack;
}

} // namespace CipherDropLines
