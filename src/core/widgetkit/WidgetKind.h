#pragma once
// A drawer widget kind, by its id. The id is what stored slots, drag payloads and the shell's "widget" verb
// carry, so a kind's id never changes. Who a kind is beyond its id (title, category, symbol, blurb, settings)
// is its row in the kinds' table (WidgetRules), which the application composes from one list.
#include <QHash>
#include <QString>
#include <QStringView>

class WidgetKind {
public:
    // "stats": the first kind, which the table also shows for an id it does not know.
    WidgetKind() : m_id(QStringLiteral("stats")) {}
    explicit WidgetKind(QStringView id) : m_id(id.toString()) {}

    const QString& id() const { return m_id; }
    const QString& rawValue() const { return m_id; }

    bool operator==(const WidgetKind&) const = default;

private:
    QString m_id;
};

inline size_t qHash(const WidgetKind& kind, size_t seed = 0) noexcept
{
    return qHash(kind.id(), seed);
}
