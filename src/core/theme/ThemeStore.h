#pragma once
// The user's current look: the selected theme id and the terminal font size, both kept in the
// settings under "theme" and "fontSize". The theme itself is always looked up in the catalog it is
// given (the library's), never stored, so a library reload shows on the next read; observers learn of such a reload
// through revision, which the window raises after it. One store per process, main thread only.
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeCatalog.h"

#include <QObject>
#include <QString>

class Defaults;

class ThemeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString themeID READ themeID WRITE setThemeID NOTIFY themeIDChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY revisionChanged)

public:
    static constexpr double defaultFontSize = 13.0;
    static constexpr double minFontSize = 9.0;
    static constexpr double maxFontSize = 28.0;

    // `catalog` outlives the store.
    ThemeStore(Defaults& defaults, const ThemeCatalog& catalog, QObject* parent = nullptr);

    QString themeID() const { return m_themeID; }
    // Any id is kept and persisted, even one no theme has; theme() then falls back.
    void setThemeID(const QString& id);

    double fontSize() const { return m_fontSize; }
    // Stored as given; only bumpFont() keeps the size in range. A value that is no finite number is
    // refused.
    void setFontSize(double points);
    // Moves the size by delta points, clamped to 9…28, and persists it.
    void bumpFont(double delta);

    int revision() const { return m_revision; }
    void setRevision(int revision);
    // Makes observers read theme() again after the catalog changed under an unchanged id.
    void bumpRevision() { setRevision(m_revision + 1); }

    // The catalog's theme for themeID(), or the first built-in when no theme has that id.
    CyberTheme theme() const;
    const ThemeCatalog& catalog() const { return m_catalog; }

signals:
    // Each is raised on every assignment, also of the value already held.
    void themeIDChanged();
    void fontSizeChanged();
    void revisionChanged();

private:
    Defaults& m_defaults;
    const ThemeCatalog& m_catalog;
    QString m_themeID;
    double m_fontSize = defaultFontSize;
    int m_revision = 0;
};
