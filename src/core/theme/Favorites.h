#pragma once
// The themes and prompt styles the user marked as favourites, which lists show first. Both lists live
// in the settings ("favoriteThemes", "favoritePromptStyles") in the order they were marked, the
// latest last; nothing is cached but the revision that views watch. Ids of themes that no longer exist
// stay harmlessly: lists only show the items they are given. Main thread only.
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>

class Defaults;

class Favorites : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    enum class Kind { theme, prompt };
    static constexpr std::array<Kind, 2> allKinds{Kind::theme, Kind::prompt};
    // The settings key of the kind's list.
    static QString rawValue(Kind kind);

    template <typename T> struct Grouped {
        QList<T> favorites;
        QList<T> rest;
    };

    // Reads nothing until asked.
    explicit Favorites(Defaults& defaults, QObject* parent = nullptr);
    // The settings the favourites are kept in; the views read the current choices there too.
    Defaults& defaults() const { return m_defaults; }

    // Raised by one on every set(), also when the list did not change.
    qint64 revision() const { return m_revision; }

    // The stored list as it is; empty when the setting is missing or is not a list of texts only.
    QStringList ids(Kind kind) const;
    // Exact text equality, no case folding.
    bool isFavorite(const QString& id, Kind kind) const;
    // Marking moves an id to the end of its list; unmarking removes it. Always stores the list and
    // raises the revision.
    void set(const QString& id, Kind kind, bool favorite);
    void toggle(const QString& id, Kind kind);

    // Splits items into the favourites of the kind and the rest, each in the items' own order.
    template <typename T, typename IdOf> Grouped<T> grouped(const QList<T>& items, Kind kind, IdOf idOf) const
    {
        const QStringList marked = ids(kind);
        return grouped(items, idOf, QSet<QString>(marked.begin(), marked.end()));
    }

    template <typename T, typename IdOf>
    static Grouped<T> grouped(const QList<T>& items, IdOf idOf, const QSet<QString>& favorites)
    {
        Grouped<T> out;
        for (const T& item : items)
            (favorites.contains(idOf(item)) ? out.favorites : out.rest).append(item);
        return out;
    }

signals:
    void revisionChanged();

private:
    Defaults& m_defaults;
    qint64 m_revision = 0;
};
