/*
 * Keeps rows and kinds in parallel lists, with a hash from kind to position that the constructor
 * fills. Lookups by kind go through that hash, and validation takes its options and extra check
 * from the row found. An unknown kind gets the first row, so it is validated by that row's rules.
 */
#include "core/widgetkit/WidgetRules.h"

#include "core/base/Blanks.h"

QString WidgetKindRules::capitalizedTitle() const
{
    QStringList words = info.title.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

bool WidgetKindRules::matches(const QString& query) const
{
    const QString needle = trimmedBlanks(query);
    if (needle.isEmpty())
        return true;
    for (const QString& haystack : {info.title, info.blurb, info.category.rawValue(), kind.id()})
        if (haystack.contains(needle, Qt::CaseInsensitive))
            return true;
    return false;
}

WidgetRules::WidgetRules(const QList<WidgetKindRules>& rows)
{
    for (const WidgetKindRules& row : rows) {
        // A repeated kind overwrites its row in place and keeps its first position: rows A, B, A
        // leave the later A at 0 and B at 1.
        if (const auto it = m_index.constFind(row.kind); it != m_index.constEnd()) {
            m_rows[*it] = row;
            continue;
        }
        m_index.insert(row.kind, m_rows.size());
        m_rows.append(row);
        m_kinds.append(row.kind);
    }
}

std::optional<WidgetKind> WidgetRules::find(QStringView id) const
{
    for (const WidgetKind& kind : m_kinds)
        if (kind.id() == id)
            return kind;
    return std::nullopt;
}

const WidgetKindRules& WidgetRules::of(const WidgetKind& kind) const
{
    // Static, so the returned reference stays valid even when the table has no rows.
    static const WidgetKindRules none;
    if (const auto it = m_index.constFind(kind); it != m_index.constEnd())
        return m_rows[*it];
    return m_rows.isEmpty() ? none : m_rows.front();
}

WidgetValidation::Messages WidgetRules::validate(const WidgetConfig& config, const WidgetKind& kind) const
{
    const WidgetKindRules& rules = of(kind);
    WidgetChecker check(config);
    check.options(rules.settings);
    if (rules.check)
        rules.check(check);
    return check.messages();
}
