/*
 * Gives library tests a folder of their own and the means to fill and inspect it. LibraryTest
 * creates a ThemeLibrary on that folder in SetUp; a test then writes files with putTheme or
 * putOverride, lets the library act on them, and reads the outcome through catalog(), loaded() or
 * the files themselves. The free functions build documents to write and turn results into standard
 * containers that print readably when a comparison fails.
 */
#pragma once
// A theme library over a temporary Themes folder, with the process-wide catalog emptied before and
// after each test, and small helpers to put files in place and look at what the library made of them.
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeCodec.h"
#include "core/theme/ThemeLibrary.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A complete theme document; no "id" key when id is none.
inline QByteArray themeDocument(const std::optional<QString>& id, const QString& name = QStringLiteral("Sample"))
{
    // The id and name go in without JSON escaping, so a quote or backslash in either changes the
    // structure of the document. An id that is present but empty still writes the key.
    QByteArray doc = R"({"schema": 1, )";
    if (id)
        doc += "\"id\": \"" + id->toUtf8() + "\", ";
    doc += "\"name\": \"" + name.toUtf8() + "\", ";
    doc += R"("colors": {"background": "#04080F", "text": "#E8EEF7", "accent": "#00F0FF"}})";
    return doc;
}

inline std::vector<std::string> idsOf(const QList<CyberTheme>& themes)
{
    std::vector<std::string> out;
    for (const CyberTheme& theme : themes)
        out.push_back(theme.id.toStdString());
    return out;
}

// QMap iterates in ascending key order, so expected entries must be listed sorted by key, whatever
// order the errors arose in.
inline std::vector<std::pair<std::string, std::string>> entriesOf(const QMap<QString, QString>& errors)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        out.emplace_back(it.key().toStdString(), it.value().toStdString());
    return out;
}

struct LibraryTest : ::testing::Test {
    QTemporaryDir root;
    std::unique_ptr<ThemeLibrary> library;

    void SetUp() override
    {
        // Only root exists at this point as far as the fixture is concerned; put() creates the
        // Themes folder and its subfolders on demand.
        ASSERT_TRUE(root.isValid());
        library = std::make_unique<ThemeLibrary>(themesPath());
    }
    void TearDown() override { library.reset(); }

    const ThemeCatalog& catalog() const { return library->catalog(); }

    QString themesPath() const { return root.filePath(QStringLiteral("Themes")); }
    QString themePath(const QString& name) const { return themesPath() + u'/' + name; }
    QString overridePath(const QString& name) const { return themesPath() + QStringLiteral("/Overrides/") + name; }

    // The ASSERT macros return from the function they stand in, so it must return void, and a
    // failure here ends put() but not the calling test. The file is closed on return, which
    // flushes the bytes to disk before the library can look for them.
    static void put(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void putTheme(const QString& name, const QByteArray& bytes) const { put(themePath(name), bytes); }
    void putOverride(const QString& name, const QByteArray& bytes) const { put(overridePath(name), bytes); }

    // A file that is missing and one that is empty both give an empty array, so test for existence
    // separately where the difference matters.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList themeFiles() const
    {
        // Hidden files are listed as well, so a leftover dot file with this extension would show
        // up. The listing does not descend into Overrides.
        return QDir(themesPath()).entryList({QStringLiteral("*.quortheme")}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A user theme as it loads from a file of the folder.
    CyberTheme loaded(const QString& id) const
    {
        const auto found = catalog().find(id);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; the
        // default theme lets the test run on after the recorded failure.
        EXPECT_TRUE(found.has_value()) << id.toStdString();
        return found.value_or(CyberTheme());
    }

    // The result is dereferenced unchecked, so id must be one that ThemeCatalog::original knows.
    static CyberTheme builtIn(const QString& id) { return *ThemeCatalog::original(id); }
};
