/*
 * Escapes only text Qt would take for markup, and lets it wrap.
 */
#include "ui/kit/PlainToolTip.h"

#include <QTextDocument>

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
