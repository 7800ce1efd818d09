// A reviewed picture of the drawer with the system statistics, thermal and power, and processes widgets.
#include "../drawer/DrawerUiSupport.h"
#include "../theme/Screenshot.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/system/ProcessesWidget.h"
#include "ui/system/SystemStatsWidget.h"
#include "ui/system/ThermalPowerWidget.h"

#include <QLocale>

TEST(SystemWidgetsScreenshot, StatsThermalAndProcesses)
{
    DrawerUi::Model model({WidgetKind(u"stats"), WidgetKind(u"thermal"), WidgetKind(u"procs")});
    WidgetDrawer drawer(model.window, model.keyboard, allWidgetViews(), DrawerUi::theme());
    // Paused, so that nothing live replaces the fixed figures; the date in one spelling everywhere.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    drawer.setWidgetsActive(false);

    // Slots follow the order of the kinds given to the model: statistics, thermal, processes.
    auto* stats = qobject_cast<SystemStatsWidget*>(drawer.slotView(0)->widget());
    auto* thermal = qobject_cast<ThermalPowerWidget*>(drawer.slotView(1)->widget());
    auto* procs = qobject_cast<ProcessesWidget*>(drawer.slotView(2)->widget());
    // A view of another class gives null, and the calls below would dereference it.
    ASSERT_TRUE(stats && thermal && procs);
    // The values go by position: time, machine load 0.86, own load 0.043, 13.9 of 16 memory, host
    // name.
    stats->present({QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5)), 0.86, 0.043, {13.9, 16}, QStringLiteral("forge")});
    PowerReading power;
    power.thermal = PowerReading::Thermal::fair;
    power.hasBattery = true;
    power.percent = 87;
    power.watts = -12.0;
    power.minutesLeft = 135;
    thermal->present(power);
    procs->present({QStringLiteral(" 4756 46.1 25756 cc1plus\n 1203 12.5 204800 quorterm\n  812  3.0 98304 zsh\n"
                                   "    1  0.0 12288 systemd\n  377  0.0 40960 Xvfb\n"),
                    true});

    drawer.resize(370, 900);
    drawer.show();
    // Handles the events that showing the drawer has queued, so that the layout is settled before
    // the picture is taken.
    QCoreApplication::processEvents();
    Screenshot::expectMatches(drawer.grab().toImage(), QStringLiteral("drawer-stats-thermal-procs"),
                              QStringLiteral("ui-system"));
    // The default locale is shared by the whole process; the copy made at the start puts the
    // earlier one back.
    QLocale::setDefault(locale);
}
