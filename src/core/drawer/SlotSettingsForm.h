#pragma once
// What the slot settings editor edits and the rules of its buttons: the values being typed, the messages
// under the form, the look-up status line, and Save, Remove, option picks, the place look-up and the
// location fix. The editor's window only draws this and forwards input, so the rules run without one.
//
// Secrets typed into the form go to the keyring and never into the slot's settings; a blank secret field
// leaves a stored secret alone. Nothing reaches the slot until save() succeeds.
//
// The form is bound to the slot it was opened on by id: if that slot goes away or changes kind while the
// form is open, Save stores nothing. Main thread only.
#include "core/drawer/GeoLookup.h"
#include "core/drawer/OneShotLocator.h"
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetKind.h"
#include "core/widgetkit/WidgetRules.h"
#include "core/widgetkit/WidgetValidation.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class DrawerModel;
class Keychain;

// What the form works with besides the drawer. Tests replace them; an empty member takes the real one.
struct SlotSettingsEnvironment {
    // Where secret fields are kept, the program's keyring; none: nothing is found and saving a secret fails.
    const Keychain* keychain = nullptr;
    // The aliases offered for host fields; empty takes those the kind's rules read.
    std::function<QStringList()> sshHosts = {};
    std::optional<GeoLookup::Hosts> geoHosts = std::nullopt;
    std::function<std::unique_ptr<LocationSource>()> locationSource = {};
    TaskTimer::Factory timers = {};
};

class SlotSettingsForm : public QObject {
    Q_OBJECT
public:
    using Environment = SlotSettingsEnvironment;

    static inline const QString latKey = QStringLiteral("lat");
    static inline const QString lonKey = QStringLiteral("lon");
    static inline const QString labelKey = QStringLiteral("label");

    static inline const QString noSettingsText = QStringLiteral("This widget has no settings.");
    static inline const QString sshNote = QStringLiteral(
        "SSH uses /usr/bin/ssh with your ~/.ssh/config, keys and agent (BatchMode, shared ControlMaster). "
        "QuorTerm never stores passwords or keys.");
    static inline const QString noHostsText = QStringLiteral("No hosts in ~/.ssh/config");
    static inline const QString emptyQueryStatus =
        QStringLiteral("Type a US ZIP code (e.g. 80202) or a city name first");
    static inline const QString locatingStatus = QStringLiteral("Locating…");
    static inline const QString usingLocationStatus = QStringLiteral("Using current location");
    static inline const QString hereLabel = QStringLiteral("Here");
    static inline const QString secretSaveFailed =
        QStringLiteral("Could not save to the keyring. The value was not stored.");

    // Loads the slot's settings (every key, also those of an earlier kind), empties the secret fields and
    // reads the ssh host aliases once. A slot index outside the list gives stats' fields, empty.
    SlotSettingsForm(DrawerModel& drawer, int slot, Environment environment = {}, QObject* parent = nullptr);
    ~SlotSettingsForm() override;

    int slot() const { return m_slot; }
    WidgetKind kind() const { return m_kind; }
    const QList<WidgetSetting>& settings() const { return rules().settings; }
    // "<display title> SETTINGS — SLOT <n>"
    QString title() const;

    const WidgetConfig& values() const { return m_values; }
    QString value(const QString& key) const { return m_values.value(key); }
    // Typing: the entry changes; messages stay until the next save.
    void setValue(const QString& key, const QString& text);
    // Some entry differs from what the form opened with (a secret typed in, a look-up's answer): closing
    // without saving would lose it.
    bool edited() const { return m_values != m_opened; }

    const WidgetValidation::Messages& errors() const { return m_errors; }
    // "⚠︎ <label>: <message>" for each field with a message, in form order.
    QStringList errorLines() const;
    const QString& geoStatus() const { return m_geoStatus; }
    const QStringList& hosts() const { return m_hosts; }
    bool hasHostField() const;

    // The keyring account of a secret field, for one whose entry follows other fields (the IRC password)
    // that of the values as typed now; none for other fields.
    std::optional<QString> keychainAccount(const WidgetSetting& setting) const;
    bool isSecret(const WidgetSetting& setting) const { return keychainAccount(setting).has_value(); }
    // Reads the keyring on every call, so it follows the host, port and nick being typed.
    bool secretStored(const WidgetSetting& setting) const;
    // The field's placeholder; for a stored secret the "saved" text.
    QString placeholder(const WidgetSetting& setting) const;

    // The value shown as selected: the entry when it is one of the options, else the default.
    QString selectedOption(const WidgetSetting& setting) const;
    QString optionLabel(const WidgetSetting& setting, const QString& option) const;
    void pickOption(const WidgetSetting& setting, const QString& option);

    // Checks, writes non-blank secrets to the keyring and stores the rest. True when the editor may close;
    // false leaves it open with the messages.
    bool save();
    void removeSecret(const WidgetSetting& setting);

    // The weather place look-up and the one-shot location fix; their answers land in the values and the
    // status line later (nothing happens if the form is gone by then).
    void lookUpPlace(const QString& query);
    void useMyLocation();

signals:
    // Values, messages, the status line or a stored secret changed: redraw.
    void changed();

private:
    const WidgetKindRules& rules() const;
    // The kind's own keeping of a secret field; none for a plain keyring account or another field.
    const WidgetSecretRules* secretRules(const WidgetSetting& setting) const;
    void setGeoStatus(const QString& status);
    OneShotLocator& locator();

    DrawerModel& m_drawer;
    int m_slot;
    std::optional<QUuid> m_slotID;
    WidgetKind m_kind;
    Environment m_env;
    WidgetConfig m_values;
    WidgetConfig m_opened;                      // m_values as the form opened
    mutable QHash<QString, bool> m_storedCache; // keyring account -> a secret is stored
    QStringList m_hosts;
    WidgetValidation::Messages m_errors;
    QString m_geoStatus;
    std::unique_ptr<OneShotLocator> m_locator;
};
