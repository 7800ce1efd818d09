#pragma once
// Which themes exist and which theme has a given id: the shipped built-ins, the user's edits of them
// (overrides) and the user's own themes. The theme library owns the program's catalog and fills the
// last two on every reload, each replaced whole; everything else only reads, through the library or the
// theme store it is handed. Main thread only.
//
// The catalog trusts the library to keep override keys equal to built-in ids (and the stored theme's
// id equal to its key) and user ids distinct from each other and from every built-in id; a user id
// equal to a built-in id would hide the built-in from find().
#include "core/theme/CyberTheme.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class ThemeCatalog {
public:
    // The 40 built-ins as shipped, never altered.
    static const QList<CyberTheme>& originals();
    // Ids are compared exactly: no case folding, no trimming.
    static std::optional<CyberTheme> original(const QString& id);

    // originals() in the same order, each replaced by its override when there is one.
    QList<CyberTheme> builtIns() const;
    // builtIns() followed by user().
    QList<CyberTheme> all() const;

    // An override counts even when it equals the shipped theme.
    bool isModified(const QString& id) const;
    // A user theme first, then a built-in (or its override).
    std::optional<CyberTheme> find(const QString& id) const;
    // find(), else the first built-in, so a stale id always has a theme to show.
    CyberTheme theme(const QString& id) const;

    const QHash<QString, CyberTheme>& overrides() const { return m_overrides; }
    void setOverrides(QHash<QString, CyberTheme> overrides);
    // In the order the library shows them.
    const QList<CyberTheme>& user() const { return m_user; }
    void setUser(QList<CyberTheme> themes);

private:
    QHash<QString, CyberTheme> m_overrides;
    QList<CyberTheme> m_user;
};
