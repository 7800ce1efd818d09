// A reviewed picture of the drawer: the command ledger and the statistics (not built yet). The clocks have
// pictures of their own at a fixed instant (AmbientScreenshotTest).
#include "../theme/Screenshot.h"
#include "DrawerUiSupport.h"
#include "core/shell/SessionContext.h"
#include "ui/drawer/WidgetDrawer.h"

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

TEST(DrawerScreenshot, LedgerAndStats)
{
    DrawerUi::Model model({WidgetKind::ledger, WidgetKind::stats});
    SessionContext ctx;
    DrawerUi::runCommand(ctx.tracker(), "make -j8", 0, 74.5, 10);
    DrawerUi::runCommand(ctx.tracker(), "ctest --output-on-failure", 8, 12.34, 40);
    DrawerUi::runCommand(ctx.tracker(), "git push", 128, 1.2, 80);
    DrawerUi::runCommand(ctx.tracker(), "ls -la", 0, 0.04, 90);

    WidgetDrawer drawer(model.drawer, DrawerUi::theme());
    drawer.setSession(&ctx);
    drawer.resize(370, 640);
    drawer.show();
    QCoreApplication::processEvents();
    Screenshot::expectMatches(drawer.grab().toImage(), QStringLiteral("drawer-ledger-stats"),
                              QStringLiteral("ui-drawer"));
}
