/*
 * Holds a working copy of one slot's settings while they are edited, and on save splits it:
 * secrets go to the keyring, the rest to the drawer. The settings list of the slot's kind drives
 * the work; fields with a keychainAccount take the secret path through secretRules() and
 * keychainAccount(), other entries live in m_values. Typing, option picks, place look-ups and
 * location fixes write to m_values and announce it with changed(), the last two from callbacks
 * that arrive later. save() validates first, then writes the keyring, then the drawer, and each
 * stage runs only if the one before it had no errors.
 */
#include "core/drawer/SlotSettingsForm.h"

#include "core/base/Keychain.h"
#include "core/drawer/DrawerModel.h"
#include "platform/Defaults.h"

namespace {

// Fixed notation with a dot, whatever the locale: 39.73921 gives "39.7392" with four decimals and
// "39.739" with three.
QString coordinate(double degrees, int decimals)
{
    return QString::number(degrees, 'f', decimals);
}

} // namespace

SlotSettingsForm::SlotSettingsForm(DrawerModel& drawer, int slot, Environment environment, QObject* parent)
    : QObject(parent), m_drawer(drawer), m_slot(slot), m_kind(WidgetKind(u"stats")), m_env(std::move(environment))
{
    // For a slot outside the list m_slotID stays empty; save() then still validates and writes
    // secrets, but has no slot to store the other values in.
    if (drawer.contains(slot)) {
        const WidgetSlot& current = drawer.slotList().at(slot);
        m_slotID = current.id;
        m_kind = current.kind;
        m_values = current.config;
    }
    for (const WidgetSetting& setting : settings())
        if (setting.keychainAccount)
            m_values.insert(setting.key, QString());
    // Copied only after the secret fields were blanked, so that blanking does not make edited()
    // true.
    m_opened = m_values;
    if (m_env.sshHosts)
        m_hosts = m_env.sshHosts();
    else if (rules().hosts)
        m_hosts = rules().hosts();
    // With this as the context, the connection ends with the form.
    connect(&m_drawer, &DrawerModel::quorTermSecretsChanged, this, [this] { m_storedCache.clear(); });
}

SlotSettingsForm::~SlotSettingsForm() = default;

QString SlotSettingsForm::title() const
{
    return m_drawer.displayTitle(m_slot) + QStringLiteral(" SETTINGS — SLOT ") + QString::number(m_slot + 1);
}

void SlotSettingsForm::setValue(const QString& key, const QString& text)
{
    // value() gives an empty string for a missing key too, so contains() tells the cases apart:
    // clearing a field that has no entry yet still inserts an empty one.
    if (m_values.value(key) == text && m_values.contains(key))
        return;
    m_values.insert(key, text);
    emit changed();
}

QStringList SlotSettingsForm::errorLines() const
{
    QStringList lines;
    for (const WidgetSetting& setting : settings())
        if (const auto it = m_errors.constFind(setting.key); it != m_errors.constEnd()) {
            // The line names the field already: a rule's message that starts with the field's name
            // ("Connections must be …" under "Active connections shown (0–10)") says it once.
            QString message = *it;
            const qsizetype must = message.indexOf(QStringLiteral(" must "));
            // "Connections must be …" has " must " at 11; "Connections" occurs in the label, so 12
            // characters go and "must be …" stays. Requiring more than 0 rules out both a missing
            // " must " (-1) and an empty name, which every label would contain.
            if (must > 0 && setting.label.contains(message.left(must), Qt::CaseInsensitive))
                message.remove(0, must + 1);
            lines << QStringLiteral("\u26A0\uFE0E ") + setting.label + QStringLiteral(": ") + message;
        }
    return lines;
}

bool SlotSettingsForm::hasHostField() const
{
    for (const WidgetSetting& setting : settings())
        if (setting.isHost)
            return true;
    return false;
}

const WidgetKindRules& SlotSettingsForm::rules() const
{
    return m_drawer.rules().of(m_kind);
}

// Null has two meanings: the field is no secret, or it is one kept under its own fixed account.
// Callers tell them apart by setting.keychainAccount.
const WidgetSecretRules* SlotSettingsForm::secretRules(const WidgetSetting& setting) const
{
    if (!setting.keychainAccount)
        return nullptr;
    const auto it = rules().secrets.constFind(setting.key);
    return it == rules().secrets.constEnd() ? nullptr : &*it;
}

std::optional<QString> SlotSettingsForm::keychainAccount(const WidgetSetting& setting) const
{
    if (!setting.keychainAccount)
        return std::nullopt;
    // The kind's own rule wins over the fixed account. It computes the account from the values
    // being typed, so the result can change between two calls.
    if (const WidgetSecretRules* secret = secretRules(setting))
        return secret->account(m_values);
    return setting.keychainAccount;
}

bool SlotSettingsForm::secretStored(const WidgetSetting& setting) const
{
    const std::optional<QString> account = keychainAccount(setting);
    if (!account)
        return false;
    // Each look-up is a call to the keyring; the form asks on every keystroke. The answers are kept until
    // a secret changes (here or anywhere: the notification clears them).
    if (const auto it = m_storedCache.constFind(*account); it != m_storedCache.constEnd())
        return *it;
    const WidgetSecretRules* secret = secretRules(setting);
    const Keychain* keychain = m_env.keychain;
    const bool stored =
        keychain && (secret ? secret->stored(*keychain, m_values) : keychain->get(*account).has_value());
    // Keyed by account, not by field: when typing leads to another account, that one gets its own
    // look-up. A missing keyring is remembered as false.
    m_storedCache.insert(*account, stored);
    return stored;
}

QString SlotSettingsForm::placeholder(const WidgetSetting& setting) const
{
    if (!secretStored(setting))
        return setting.placeholder;
    QString text = QStringLiteral("•••••••• saved in the keyring");
    if (const WidgetSecretRules* secret = secretRules(setting); secret && secret->savedWhere)
        text += secret->savedWhere(m_values);
    return text + QStringLiteral(" (type to replace)");
}

QString SlotSettingsForm::selectedOption(const WidgetSetting& setting) const
{
    const QString current = m_values.value(setting.key);
    // An entry that is no option, say "7" for a ping interval, only displays as the default;
    // m_values keeps "7" until an option is picked.
    return setting.options.contains(current) ? current : setting.placeholder;
}

QString SlotSettingsForm::optionLabel(const WidgetSetting& setting, const QString& option) const
{
    return rules().optionLabel ? rules().optionLabel(setting.key, option) : option;
}

// Unlike setValue(), this drops the field's message at once and emits even when the same option is
// picked again.
void SlotSettingsForm::pickOption(const WidgetSetting& setting, const QString& option)
{
    m_values.insert(setting.key, option);
    m_errors.remove(setting.key);
    emit changed();
}

bool SlotSettingsForm::save()
{
    // Secrets are taken out of the copy that is validated, so the rules never see them. Any
    // message ends the save before the keyring or the slot is touched.
    WidgetConfig checked = m_values;
    for (const WidgetSetting& setting : settings())
        if (setting.keychainAccount)
            checked.remove(setting.key);
    m_errors = m_drawer.rules().validate(checked, m_kind);
    if (!m_errors.isEmpty()) {
        emit changed();
        return false;
    }

    WidgetConfig out = m_values;
    bool writeFailed = false;
    for (const WidgetSetting& setting : settings()) {
        if (!setting.keychainAccount)
            continue;
        // A secret of nothing but whitespace counts as blank and leaves the stored one as it is.
        const QString secret = m_values.value(setting.key).trimmed();
        if (!secret.isEmpty()) {
            const WidgetSecretRules* keeper = secretRules(setting);
            const Keychain* keychain = m_env.keychain;
            // No keyring counts as a failed write. The account can be dereferenced because this
            // branch has no keeper, so it is the field's own, checked above.
            const bool stored = keychain && (keeper ? keeper->save(*keychain, secret, m_values)
                                                    : keychain->set(*keychainAccount(setting), secret));
            if (stored) {
                m_drawer.noteSecretsChanged();
            } else {
                m_errors.insert(setting.key, keeper ? keeper->saveFailed : secretSaveFailed);
                writeFailed = true;
            }
        }
        // Done for blank secrets as well, so that no secret field reaches the slot's config.
        out.remove(setting.key);
    }
    // Secrets written before the failing one stay in the keyring; only the slot's config is held
    // back.
    if (writeFailed) {
        emit changed();
        return false;
    }
    if (m_slotID)
        m_drawer.setConfig(*m_slotID, m_kind, out);
    emit changed();
    return true;
}

void SlotSettingsForm::removeSecret(const WidgetSetting& setting)
{
    const std::optional<QString> account = keychainAccount(setting);
    if (!account || !m_env.keychain)
        return;
    if (const WidgetSecretRules* secret = secretRules(setting)) {
        secret->remove(*m_env.keychain, m_values);
    } else {
        m_env.keychain->set(*account, std::nullopt);
    }
    // Also discards a replacement being typed, which the next save() would otherwise write back.
    m_values.insert(setting.key, QString());
    m_drawer.noteSecretsChanged();
    emit changed();
}

void SlotSettingsForm::setGeoStatus(const QString& status)
{
    m_geoStatus = status;
    emit changed();
}

void SlotSettingsForm::lookUpPlace(const QString& query)
{
    const QString text = trimmedBlanks(query);
    if (text.isEmpty())
        return setGeoStatus(emptyQueryStatus);
    setGeoStatus(QStringLiteral("Looking up ") + text + QStringLiteral("…"));
    const GeoLookup::Hosts hosts = m_env.geoHosts.value_or(GeoLookup::Hosts::fromDefaults(m_drawer.defaults()));
    GeoLookup::lookup(text, hosts, this, [this](const GeoLookup::Outcome& outcome) {
        const auto* place = std::get_if<GeoLookup::Place>(&outcome);
        if (!place)
            return setGeoStatus(GeoLookup::failureText(outcome));
        // The values are written directly and setGeoStatus() emits changed() once at the end, so
        // listeners see coordinates, name and status together.
        m_values.insert(latKey, coordinate(place->lat, 4));
        m_values.insert(lonKey, coordinate(place->lon, 4));
        m_values.insert(labelKey, place->name);
        m_errors.remove(latKey);
        m_errors.remove(lonKey);
        setGeoStatus(
            QStringLiteral("Found %1 (%2, %3)").arg(place->name, coordinate(place->lat, 3), coordinate(place->lon, 3)));
    });
}

OneShotLocator& SlotSettingsForm::locator()
{
    // Made on first use: opening the editor should not wake the location service.
    if (!m_locator)
        m_locator =
            std::make_unique<OneShotLocator>(m_env.locationSource ? m_env.locationSource() : nullptr, m_env.timers);
    return *m_locator;
}

void SlotSettingsForm::useMyLocation()
{
    setGeoStatus(locatingStatus);
    locator().request([this](const OneShotLocator::Result& result) {
        if (const auto* error = std::get_if<OneShotLocator::Msg>(&result))
            return setGeoStatus(error->localizedDescription());
        // What is not a Msg has to be a Coordinate; std::get would throw on anything else.
        const auto& at = std::get<OneShotLocator::Coordinate>(result);
        m_values.insert(latKey, coordinate(at.latitude, 4));
        m_values.insert(lonKey, coordinate(at.longitude, 4));
        // A place name already entered is kept; only an empty one becomes "Here".
        if (m_values.value(labelKey).isEmpty())
            m_values.insert(labelKey, hereLabel);
        m_errors.remove(latKey);
        setGeoStatus(usingLocationStatus);
    });
}
