#pragma once
// What the panel tests share: a QApplication for the suite, a theme, and a drawer on a settings file of
// its own.
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerStore.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/theme/BuiltInThemes.h"
#include "core/theme/CyberTheme.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "support/DrawerStoreKinds.h"
#include "support/TestLoop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace PanelTest {

// The first built-in theme ("neon-tokyo").
inline CyberTheme theme()
{
    return BuiltInThemes::make().first();
}

struct DrawerWorld : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<DrawerModel> drawer;
    std::unique_ptr<DrawerWindowState> window;
    int closes = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.json")));
    }
    void TearDown() override
    {
        window.reset();
        drawer.reset();
    }

    DrawerModel& makeWith(const QList<WidgetSlot>& slotList)
    {
        Store::storeSlots(*defaults, slotList);
        window.reset();
        drawer = std::make_unique<DrawerModel>(*defaults, allWidgetRules());
        window = std::make_unique<DrawerWindowState>(*drawer);
        return *drawer;
    }

    std::function<void()> closer()
    {
        return [this] { ++closes; };
    }
};

} // namespace PanelTest
