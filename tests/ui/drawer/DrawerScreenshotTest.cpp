// Reviewed pictures of the drawer: the command ledger and the statistics (not built yet); hack mode. The
// clocks have pictures of their own at a fixed instant (AmbientScreenshotTest).
#include "../theme/Screenshot.h"
#include "DrawerUiSupport.h"
#include "core/shell/SessionContext.h"
#include "support/AllWidgetKinds.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/system/SystemStatsWidget.h"

#include <QLocale>
#include <QTimeZone>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

TEST(DrawerScreenshot, LedgerAndStats)
{
    DrawerUi::Model model({WidgetKind(u"ledger"), WidgetKind(u"stats")});
    SessionContext ctx;
    DrawerUi::runCommand(ctx.tracker(), "make -j8", 0, 74.5, 10);
    DrawerUi::runCommand(ctx.tracker(), "ctest --output-on-failure", 8, 12.34, 40);
    DrawerUi::runCommand(ctx.tracker(), "git push", 128, 1.2, 80);
    DrawerUi::runCommand(ctx.tracker(), "ls -la", 0, 0.04, 90);

    WidgetDrawer drawer(model.window, model.keyboard, allWidgetViews(), DrawerUi::theme());
    drawer.setSession(&ctx);
    // Live figures and the date's spelling differ from run to run; the picture shows fixed ones.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    drawer.setWidgetsActive(false);
    auto* stats = qobject_cast<SystemStatsWidget*>(drawer.slotView(1)->widget());
    ASSERT_TRUE(stats);
    stats->present({QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5)), 0.37, 0.043, {11.2, 16}, QStringLiteral("forge")});
    drawer.resize(370, 640);
    drawer.show();
    // As in a window, where the terminal holds the keyboard: no slot is handed it on showing.
    drawer.setFocus();
    QCoreApplication::processEvents();
    Screenshot::expectMatches(drawer.grab().toImage(), QStringLiteral("drawer-ledger-stats"),
                              QStringLiteral("ui-drawer"));
    QLocale::setDefault(locale);
}

// Hack mode with a fixed clock and shuffle, so the five feeds boot to the same screens every run; the
// widgets are paused so that nothing moves past the boot.
TEST(DrawerScreenshot, HackModeFiveBusyFeeds)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    DrawerModel::Environment environment;
    environment.random = [](quint32 bound) { return bound / 2; };
    environment.now = [] { return QDateTime(QDate(2026, 12, 12), QTime(20, 0), QTimeZone::utc()); };
    DrawerModel model(defaults, allWidgetRules(), environment);
    model.setSlotList({WidgetSlot(WidgetKind(u"ledger")), WidgetSlot(WidgetKind(u"stats")),
                       WidgetSlot(WidgetKind(u"clocks")), WidgetSlot(WidgetKind(u"ping")),
                       WidgetSlot(WidgetKind(u"matrix"))});
    model.togglePanic();
    ASSERT_TRUE(model.panicOn());

    DrawerWindowState window(model);
    WindowKeyboard keyboard;
    WidgetDrawer drawer(window, keyboard, allWidgetViews(), DrawerUi::theme());
    drawer.setWidgetsActive(false);
    drawer.resize(370, 1100);
    drawer.show();
    TestLoop::flush();
    Screenshot::expectMatches(drawer.grab().toImage(), QStringLiteral("drawer-hack-mode"), QStringLiteral("ui-drawer"));
}
