/*
 * Maps three Qt keys to names and emits a signal for a posted name; keyName and post must accept
 * the same set.
 */
#include "core/drawer/SlotKeys.h"

std::optional<QString> SlotKeys::keyName(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Space:
        return QStringLiteral("space");
    case Qt::Key_Left:
        return QStringLiteral("left");
    case Qt::Key_Right:
        return QStringLiteral("right");
    default:
        return std::nullopt;
    }
}

void SlotKeys::post(int slot, const QString& key)
{
    if (key == u"space" || key == u"left" || key == u"right")
        emit quorTermSlotKey(slot, key);
}
