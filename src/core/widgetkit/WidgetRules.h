#pragma once
// What each widget kind brings to the drawer besides its view: its settings form, the check the editor runs
// before it stores them, and the few turns of the editor, the slot headers and panic mode that depend on
// the kind. Each widget subsystem gives the rows of its kinds; the application joins them into one table
// and hands it to the drawer model, so nothing here knows a subsystem. A kind without a row has no
// settings, and the option check is its whole rule.
#include "core/widgetkit/WidgetChecker.h"
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetKind.h"
#include "core/widgetkit/WidgetSetting.h"
#include "core/widgetkit/WidgetValidation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// A secret whose keyring entry follows what else is typed (the IRC password is kept per server). A secret
// field without one is kept in the keyring under the field's own account. All but savedWhere must be set.
struct WidgetSecretRules {
    std::function<QString(const WidgetConfig&)> account;
    std::function<bool(const WidgetConfig&)> stored;
    std::function<bool(const QString& secret, const WidgetConfig&)> save;
    std::function<void(const WidgetConfig&)> remove;
    // Said after "saved in the keyring" in the field's placeholder (" for irc.example.net").
    std::function<QString(const WidgetConfig&)> savedWhere;
    // Shown under the field when the keyring refused the secret.
    QString saveFailed;
};

struct WidgetKindRules {
    WidgetKind kind;
    // The settings form, in the order the editor shows it; empty for kinds without settings.
    QList<WidgetSetting> settings = {};
    // The kind's rules beyond the option check, which every kind gets first; none when that is all.
    std::function<void(WidgetChecker&)> check = {};
    // The text of an option chip; none shows the option itself.
    std::function<QString(const QString& key, const QString& option)> optionLabel = {};
    // The ssh host aliases the editor offers for the host fields, read once when it opens.
    std::function<QStringList()> hosts = {};
    // Secret fields by key whose keyring entry is not simply their account.
    QHash<QString, WidgetSecretRules> secrets = {};
    // The slot header's title when the settings name the slot (busy slots are named by their style);
    // none gives the kind's title. Slots of the kind with the same title are numbered from the second.
    std::function<QString(const WidgetConfig&, int slotIndex)> slotTitle = {};
    // The looks panic mode deals out to every slot, as the settings of each; only busy has them.
    QList<WidgetConfig> panicLooks = {};
};

// Option lists and texts several kinds' forms share.
namespace WidgetOptions {
inline const QStringList onOff{QStringLiteral("on"), QStringLiteral("off")};
inline const QStringList offOn{QStringLiteral("off"), QStringLiteral("on")};
// The example of the animated kinds' speed fields (a multiple of the normal speed).
inline const QString speedExample = QStringLiteral("1");
inline const WidgetValidation::ClosedRange speedRange{0.25, 4};
} // namespace WidgetOptions

class WidgetRules {
public:
    // Every kind without settings.
    WidgetRules();
    // A later row for the same kind replaces an earlier one.
    explicit WidgetRules(const QList<WidgetKindRules>& rows);

    // A value outside the cases (only a bad cast can make one) reads as stats.
    const WidgetKindRules& of(WidgetKind kind) const;
    const QList<WidgetSetting>& settings(WidgetKind kind) const { return of(kind).settings; }

    // One message per wrong key, shown under that key's field; empty when the settings may be stored.
    WidgetValidation::Messages validate(const WidgetConfig& config, WidgetKind kind) const;

private:
    std::array<WidgetKindRules, WidgetKind::caseCount> m_rows;
};
