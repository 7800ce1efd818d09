#include "core/system/ProcessList.h"

#include "core/base/OutsideText.h"
#include "core/system/CFormat.h"

namespace ProcessList {

static QString padded(const QString& text)
{
    return text.rightJustified(6, u' ', false);
}

std::optional<QString> row(const QString& raw)
{
    // A process names itself: no escape or bidi control may reach the screen ("\u202Etxt.exe" would read
    // as "exe.txt").
    const QString line = OutsideText::clean(raw);
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (fields.size() < 3) {
        while (i < n && line[i] == u' ')
            ++i;
        if (i >= n)
            return std::nullopt;
        const qsizetype start = i;
        while (i < n && line[i] != u' ')
            ++i;
        fields << line.mid(start, i - start);
    }
    // The rest after the space that ended the third field, inner spaces and all.
    if (i >= n)
        return std::nullopt;
    QString command = line.mid(i + 1);
    if (command.isEmpty()) {
        // A name made only of what the cleaner removes still names a process that runs.
        if (raw.trimmed().split(u' ', Qt::SkipEmptyParts).size() < 4)
            return std::nullopt;
        command = QStringLiteral("?");
    }
    bool ok = false;
    const double kib = fields[2].toDouble(&ok);
    const QString memory = cformat("%.0fM", ok ? kib / 1024.0 : 0.0);
    return padded(fields[0]) + u' ' + padded(fields[1]) + u' ' + padded(memory) + QStringLiteral("  ") + command;
}

QStringList rows(const QString& output)
{
    QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > maxRows)
        lines.resize(maxRows);
    QStringList result;
    for (const QString& line : lines)
        if (const auto formatted = row(line))
            result << *formatted;
    return result;
}

QString failureText(const QString& output)
{
    const QString first = output.split(u'\n', Qt::SkipEmptyParts).value(0).trimmed();
    QString text = QStringLiteral("No process list.");
    if (!first.isEmpty())
        text += u'\n' + first;
    return text;
}

Outcome read(const Run::Result& result)
{
    if (!result.ok)
        return {{}, failureText(result.out)};
    return {rows(result.out), std::nullopt};
}

} // namespace ProcessList
