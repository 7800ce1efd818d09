/*
 * Reads the theme id and font size from the settings once, at construction, and answers from
 * members afterwards. Each of those two setters updates the member, then the settings, then
 * signals, so a slot that reads back already sees the new value. The revision lives in memory only
 * and starts at 0 in each store.
 */
#include "core/theme/ThemeStore.h"

#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kThemeKey = QStringLiteral("theme");
const QString kFontSizeKey = QStringLiteral("fontSize");

QString storedThemeID(const Defaults& defaults)
{
    // The type is checked because a value that is no string cannot name a theme; the first
    // built-in's id then stands in.
    const QVariant stored = defaults.object(kThemeKey);
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return ThemeCatalog::originals().constFirst().id; // an override keeps the built-in's id
}

// A size edited by hand outside the program (negative, huge, not a number) would otherwise reach the
// terminal as it is; 0 is what an absent key reads as.
double storedFontSize(const Defaults& defaults)
{
    const double stored = defaults.doubleValue(kFontSizeKey);
    if (stored == 0.0 || !std::isfinite(stored))
        return ThemeStore::defaultFontSize;
    // A stored -5 becomes 9 and a stored 100 becomes 28.
    return std::clamp(stored, ThemeStore::minFontSize, ThemeStore::maxFontSize);
}

} // namespace

ThemeStore::ThemeStore(Defaults& defaults, const ThemeCatalog& catalog, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_catalog(catalog), m_themeID(storedThemeID(defaults)),
      m_fontSize(storedFontSize(defaults))
{
}

void ThemeStore::setThemeID(const QString& id)
{
    m_themeID = id;
    m_defaults.set(kThemeKey, id);
    emit themeIDChanged();
}

void ThemeStore::setFontSize(double points)
{
    if (!std::isfinite(points)) {
        qWarning("QuorTerm: theme: ignored a font size that is not a number");
        return;
    }
    m_fontSize = points;
    m_defaults.set(kFontSizeKey, points);
    emit fontSizeChanged();
}

void ThemeStore::bumpFont(double delta)
{
    // std::clamp does not filter out NaN, so such a delta counts as no movement; the size is still
    // clamped, saved and signalled.
    if (!std::isfinite(delta))
        delta = 0.0;
    setFontSize(std::clamp(m_fontSize + delta, minFontSize, maxFontSize));
}

void ThemeStore::setRevision(int revision)
{
    m_revision = revision;
    emit revisionChanged();
}

CyberTheme ThemeStore::theme() const
{
    return m_catalog.theme(m_themeID);
}
