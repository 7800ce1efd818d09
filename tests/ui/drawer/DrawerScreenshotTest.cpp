// A reviewed picture of the drawer: the command ledger, the statistics and the clocks (not built yet).
#include "../theme/Screenshot.h"
#include "DrawerUiSupport.h"
#include "core/shell/SessionContext.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/system/SystemStatsWidget.h"

#include <QLocale>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

TEST(DrawerScreenshot, LedgerStatsAndClocks)
{
    DrawerUi::Model model({WidgetKind::ledger, WidgetKind::stats, WidgetKind::clocks});
    SessionContext ctx;
    DrawerUi::runCommand(ctx.tracker(), "make -j8", 0, 74.5, 10);
    DrawerUi::runCommand(ctx.tracker(), "ctest --output-on-failure", 8, 12.34, 40);
    DrawerUi::runCommand(ctx.tracker(), "git push", 128, 1.2, 80);
    DrawerUi::runCommand(ctx.tracker(), "ls -la", 0, 0.04, 90);

    WidgetDrawer drawer(model.drawer, DrawerUi::theme());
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
    QCoreApplication::processEvents();
    Screenshot::expectMatches(drawer.grab().toImage(), QStringLiteral("drawer-ledger-stats-clocks"),
                              QStringLiteral("ui-drawer"));
    QLocale::setDefault(locale);
}
