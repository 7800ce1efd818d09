#pragma once
// A private world for the theme views: their own settings file (the favourites' and the shell setup's
// store, which the views read), home and data folders, a theme library over a temporary folder,
// favourites, a current-theme store over the library's themes, a shell setup that only counts signals,
// and theme actions that answer from the test's script.
#include "core/base/AppIdentity.h"
#include "core/shell/LinkOpener.h"
#include "core/shell/ScopedEnv.h"
#include "core/term/ShellSetup.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeActions.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeDialogs.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "support/ThemeTestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

class ThemeViewFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    ScopedEnv env;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ShellSetup> shell;
    std::unique_ptr<ThemeLibrary> library;
    std::unique_ptr<Favorites> favs;
    std::unique_ptr<ThemeStore> themes;
    ScriptedDialogs dialogs;
    RecordingOpener opener;
    std::unique_ptr<ThemeActions::Env> actions;
    int signalsSent = 0;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("home"));
        env.set("HOME", home().toUtf8());
        env.set("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        env.set("ZDOTDIR", std::nullopt);
        env.set("QUORTERM_ORIG_ZDOTDIR", std::nullopt);
        AppIdentity::resetForTesting();
        defaults = std::make_unique<Defaults>(root.filePath(QStringLiteral("settings.json")));
        ShellSetup::Probes probes;
        probes.sendSignal = [this](qint32, int) {
            ++signalsSent;
            return true;
        };
        shell = std::make_unique<ShellSetup>(*defaults, nullptr, std::move(probes));
        library = std::make_unique<ThemeLibrary>(root.filePath(QStringLiteral("Themes")));
        favs = std::make_unique<Favorites>(*defaults);
        themes = std::make_unique<ThemeStore>(*defaults, library->catalog());
        actions = std::make_unique<ThemeActions::Env>(
            ThemeActions::Env{*library, dialogs, opener, QStringLiteral("Ada Lovelace")});
        library->start();
    }

    void TearDown() override
    {
        themes.reset();
        library.reset();
        shell.reset();
        AppIdentity::resetForTesting();
    }

    const ThemeCatalog& catalog() const { return library->catalog(); }

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString themesPath() const { return root.filePath(QStringLiteral("Themes")); }

    static void put(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A user theme file in the library's folder (read on the next reload).
    void putTheme(const QString& fileName, const QString& id, const QString& name)
    {
        put(themesPath() + u'/' + fileName,
            R"({"schema": 1, "id": ")" + id.toUtf8() + R"(", "name": ")" + name.toUtf8() +
                R"(", "colors": {"background": "#04080F", "text": "#E8EEF7", "accent": "#00F0FF"}})");
    }

    // A prompt framework named in the user's .zshrc.
    void installFramework(const QByteArray& line) { put(home() + QStringLiteral("/.zshrc"), line + '\n'); }
};
