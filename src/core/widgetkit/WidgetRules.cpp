#include "core/widgetkit/WidgetRules.h"

WidgetRules::WidgetRules()
{
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        m_rows[index].kind = static_cast<WidgetKind::Case>(index);
}

WidgetRules::WidgetRules(const QList<WidgetKindRules>& rows) : WidgetRules()
{
    for (const WidgetKindRules& row : rows) {
        const auto index = static_cast<std::size_t>(WidgetKind::Case(row.kind));
        if (index < m_rows.size())
            m_rows[index] = row;
    }
}

const WidgetKindRules& WidgetRules::of(WidgetKind kind) const
{
    const auto index = static_cast<std::size_t>(WidgetKind::Case(kind));
    return m_rows[index < m_rows.size() ? index : 0];
}

WidgetValidation::Messages WidgetRules::validate(const WidgetConfig& config, WidgetKind kind) const
{
    const WidgetKindRules& rules = of(kind);
    WidgetChecker check(config);
    check.options(rules.settings);
    if (rules.check)
        rules.check(check);
    return check.messages();
}
