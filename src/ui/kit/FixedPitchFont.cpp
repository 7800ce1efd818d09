/*
 * Replaces a font whose matched face is proportional with an installed fixed-pitch one. system()
 * passes the desktop's font through ensure(), which looks for a fallback only when it needs one.
 */
#include "ui/kit/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

// Faces that are known to be true monospace; asked first so the fallback does not land on a symbol or
// emoji face that merely reports fixed pitch.
const char* const kPreferred[] = {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono",       "Hack",
                                  "JetBrains Mono",   "Fira Code",       "Source Code Pro", "Inconsolata",
                                  "Ubuntu Mono",      "Cousine",         "FreeMono"};

bool isTextFace(const QString& family)
{
    return !family.contains(QLatin1String("Emoji"), Qt::CaseInsensitive) &&
           !family.contains(QLatin1String("Symbol"), Qt::CaseInsensitive);
}

QString fallbackFamily()
{
    // The search runs once and its result is kept, even an empty one, so fonts installed later are
    // not noticed.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families(QFontDatabase::Latin);
        for (const char* name : kPreferred) {
            const QString preferred = QString::fromLatin1(name);
            if (families.contains(preferred) && QFontDatabase::isFixedPitch(preferred))
                return preferred;
        }
        // With no preferred face present, the first fixed-pitch family in the database's order is
        // taken, less those named as emoji or symbol faces.
        for (const QString& candidate : families) {
            if (isTextFace(candidate) && QFontDatabase::isFixedPitch(candidate))
                return candidate;
        }
        return QString();
    }();
    return family;
}

} // namespace

QFont FixedPitchFont::ensure(const QFont& candidate)
{
    // QFontInfo describes the face that was really matched, whereas the QFont only holds the
    // request.
    if (QFontInfo(candidate).fixedPitch())
        return candidate;
    const QString family = fallbackFamily();
    if (family.isEmpty())
        return candidate; // nothing better is installed
    QFont font = candidate;
    // Replaces the whole family list, so the proportional family is not tried first.
    font.setFamilies({family});
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont FixedPitchFont::system()
{
    return ensure(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
