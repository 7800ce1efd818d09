/*
 * Splits a typed list with a pattern built once and reused.
 */
#include "core/base/Csv.h"

#include <QRegularExpression>

QStringList csv(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[, ]"));
    return text.split(separators, Qt::SkipEmptyParts);
}
