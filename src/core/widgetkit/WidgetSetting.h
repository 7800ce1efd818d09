#pragma once
// One field of a widget kind's settings form. The placeholder doubles as the widget's default: an empty
// field shows it and the widget behaves as if it had been typed.
#include <QString>
#include <QStringList>
#include <optional>

struct WidgetSetting {
    QString key = {};
    QString label = {};
    QString placeholder = {};
    // The editor offers the aliases of the user's ssh configuration.
    bool isHost = false;
    bool isFolder = false;
    // The editor offers a file picker.
    bool isFile = false;
    // A secret: kept in the keyring under this account, never in the slot's dictionary.
    std::optional<QString> keychainAccount = std::nullopt;
    // When not empty, the only values validation accepts (numeric fields may still accept others in
    // range), offered as chips in this order.
    QStringList options = {};
    // The editor offers the place look-up.
    bool isGeo = false;

    QString id() const { return key; }
    bool operator==(const WidgetSetting&) const = default;
};
