#pragma once
// The key presses a focused drawer slot forwards to its widget: Space, Left and Right, as "space",
// "left" and "right". Each drawer owns one and hands it to its slots through WidgetServices, so a key
// reaches the widgets of that drawer only; a widget that wants them compares `slot` with its own
// widgetSlotIndex (the now-playing widget is the one that listens).
#include <QObject>
#include <QString>
#include <optional>

class SlotKeys : public QObject {
    Q_OBJECT
public:
    explicit SlotKeys(QObject* parent = nullptr) : QObject(parent) {}

    // The forwarded name of a Qt key code, or nothing for a key the slot passes on.
    static std::optional<QString> keyName(int qtKey);

    // Posts quorTermSlotKey for the slot at `slot` (0-based); names other than the three are ignored.
    void post(int slot, const QString& key);

signals:
    void quorTermSlotKey(int slot, const QString& key);
};
