#pragma once
// What each widget kind brings to the drawer besides its view: who it is (id and texts), its settings form,
// the check the editor runs before it stores them, and the few turns of the editor, the slot headers and
// panic mode that depend on the kind. Each kind's row sits beside its widget (ui/widgetkit/WidgetKindRow);
// the application lists the rows once and hands this table to the drawer model, so nothing here knows a
// subsystem. A kind without settings has the option check as its whole rule.
#include "core/widgetkit/WidgetCategory.h"
#include "core/widgetkit/WidgetChecker.h"
#include "core/widgetkit/WidgetConfig.h"
#include "core/widgetkit/WidgetKind.h"
#include "core/widgetkit/WidgetSetting.h"
#include "core/widgetkit/WidgetValidation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Keychain;

// A secret whose keyring entry follows what else is typed (the IRC password is kept per server). A secret
// field without one is kept in the keyring under the field's own account. All but savedWhere must be set.
struct WidgetSecretRules {
    std::function<QString(const WidgetConfig&)> account;
    std::function<bool(const Keychain&, const WidgetConfig&)> stored;
    std::function<bool(const Keychain&, const QString& secret, const WidgetConfig&)> save;
    std::function<void(const Keychain&, const WidgetConfig&)> remove;
    // Said after "saved in the keyring" in the field's placeholder (" for irc.example.net").
    std::function<QString(const WidgetConfig&)> savedWhere;
    // Shown under the field when the keyring refused the secret.
    QString saveFailed;
};

// Who a kind is. The texts are fixed English, not translated: the picker, the chips, slot headers and the
// command palette show them as they stand.
struct WidgetKindInfo {
    QString id = {};
    // Upper-case display title ("SYS STATS").
    QString title = {};
    WidgetCategory category = {};
    // The icon name drawn beside the title (mapped to resources/icons by the views).
    QString symbol = {};
    // One line for the picker card.
    QString blurb = {};
};

struct WidgetKindRules {
    WidgetKind kind = {};
    WidgetKindInfo info = {};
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

    const QString& title() const { return info.title; }
    WidgetCategory category() const { return info.category; }
    const QString& symbol() const { return info.symbol; }
    const QString& blurb() const { return info.blurb; }
    // The title as chips, menus and the palette show it: each word's first letter upper-cased, the rest
    // lower-cased ("SYS STATS" -> "Sys Stats").
    QString capitalizedTitle() const;
    // The picker's search: a query trimmed of spaces and tabs matches when empty, or when the title, the
    // blurb, the category's raw value or the id contains it, ignoring case. The symbol is not searched.
    bool matches(const QString& query) const;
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
    // No kinds.
    WidgetRules() = default;
    // The kinds in the order users see them. A later row for the same kind replaces an earlier one.
    explicit WidgetRules(const QList<WidgetKindRules>& rows);

    // In the order users see them.
    const QList<WidgetKind>& kinds() const { return m_kinds; }
    // Exact, case-sensitive: "Stats" or " stats" give nothing.
    std::optional<WidgetKind> find(QStringView id) const;
    bool contains(const WidgetKind& kind) const { return m_index.contains(kind); }

    // A kind the table does not hold reads as its first kind.
    const WidgetKindRules& of(const WidgetKind& kind) const;
    const QList<WidgetSetting>& settings(const WidgetKind& kind) const { return of(kind).settings; }

    // One message per wrong key, shown under that key's field; empty when the settings may be stored.
    WidgetValidation::Messages validate(const WidgetConfig& config, const WidgetKind& kind) const;

private:
    QList<WidgetKindRules> m_rows;
    QList<WidgetKind> m_kinds;
    QHash<WidgetKind, qsizetype> m_index;
};
