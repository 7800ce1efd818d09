#pragma once
// LibraryTest with what the theme actions and the editor work with: scripted dialogs, a recording
// opener, a current-theme store over the test's own settings, and the actions' environment.
#include "LibraryTestSupport.h"
#include "core/theme/ThemeActions.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "support/ThemeTestDoubles.h"

#include <memory>

struct ActionsTest : LibraryTest {
    ScriptedDialogs dialogs;
    RecordingOpener opener;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ThemeStore> store;
    std::unique_ptr<ThemeActions::Env> env;

    void SetUp() override
    {
        LibraryTest::SetUp();
        defaults = std::make_unique<Defaults>(root.filePath(QStringLiteral("settings.json")));
        store = std::make_unique<ThemeStore>(*defaults, library->catalog());
        env = std::make_unique<ThemeActions::Env>(
            ThemeActions::Env{*library, dialogs, opener, QStringLiteral("Ada Lovelace")});
        library->start();
    }

    // A user theme written to the folder and loaded.
    CyberTheme userTheme(const QString& id, const QString& name)
    {
        putTheme(id + QStringLiteral(".quortheme"), themeDocument(id, name));
        library->reload();
        return loaded(id);
    }
};
