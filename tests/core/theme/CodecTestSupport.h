#pragma once
// Shared pieces of the theme-file tests: readable failure output and small documents to start from.
#include "core/theme/ThemeError.h"
#include "core/theme/ThemeFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// Texts compare as std::string so that a failure shows them as text.
inline std::string text(const QString& value)
{
    return value.toStdString();
}

inline std::vector<std::string> texts(const QStringList& values)
{
    std::vector<std::string> out;
    for (const QString& value : values)
        out.push_back(value.toStdString());
    return out;
}

// The problems one per line ("" when there are none).
template <typename T> std::string problemsOf(const ThemeResult<T>& result)
{
    return result.ok() ? std::string() : result.error().description().toStdString();
}

inline std::string lines(const QStringList& problems)
{
    return problems.join(QLatin1Char('\n')).toStdString();
}

inline QByteArray themeFixture(const char* name)
{
    QFile file(QStringLiteral(QUORTERM_FIXTURES "/themes/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The smallest complete document: the schema, a name and the three required colours.
inline QByteArray minimalDocument()
{
    return R"({"schema": 1, "name": "Sample", "colors": {"background": "#04080F", "text": "#E8EEF7", "accent": "#00F0FF"}})";
}

// A valid file value to break one field at a time.
inline ThemeFile minimalFile()
{
    ThemeFile file;
    file.schema = 1;
    file.name = QStringLiteral("Sample");
    file.colors.background = QStringLiteral("#04080F");
    file.colors.text = QStringLiteral("#E8EEF7");
    file.colors.accent = QStringLiteral("#00F0FF");
    return file;
}
