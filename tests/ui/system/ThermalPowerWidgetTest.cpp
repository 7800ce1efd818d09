/*
 * Checks what the thermal and power widget shows before, at and after its first reading, and how
 * much height it claims. Readings are mostly handed to present() while the widget is paused; one
 * test lets it read the machine. The height checks matter because the drawer shares out space
 * early, so the least height must fit the machine from the start.
 */
#include "ui/system/ThermalPowerWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "support/AllWidgetKinds.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTimer>

TEST(ThermalPowerWidget, IsTheViewOfThermal)
{
    EXPECT_TRUE(dynamic_cast<ThermalPowerWidget*>(DrawerViews::view(WidgetKind(u"thermal"), DrawerUi::theme()).get()));
}

TEST(ThermalPowerWidget, PausedBeforeTheFirstReadItKeepsWaiting)
{
    ThermalPowerWidget widget(DrawerUi::theme());
    widget.setContext(DrawerUi::context(false));
    widget.resize(340, 200);
    widget.show();
    TestLoop::spin(100);
    EXPECT_TRUE(widget.showsWaiting());
    // The reading is optional: no value means nothing has been read, which differs from a reading
    // that found no battery.
    EXPECT_FALSE(widget.reading());
    EXPECT_FALSE(widget.poller().isRunning());
    for (const QTimer* timer : widget.findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive());

    PowerReading r;
    r.hasBattery = true;
    r.percent = 87;
    // A reading can be presented while paused; it ends the waiting state and is kept unchanged.
    widget.present(r);
    EXPECT_FALSE(widget.showsWaiting());
    EXPECT_EQ(widget.reading(), r);
}

TEST(ThermalPowerWidget, ReadsThisMachineWhileActive)
{
    // No context is set here: in its initial state the widget may run, and showing it is enough to
    // start reading.
    ThermalPowerWidget widget(DrawerUi::theme());
    widget.resize(340, 200);
    widget.show();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget.reading().has_value(); }));
    EXPECT_FALSE(widget.showsWaiting());
    EXPECT_TRUE(widget.poller().isRunning());
}

TEST(ThermalPowerWidget, ColoursByRole)
{
    const CyberTheme theme = DrawerUi::theme();
    ThermalPowerWidget widget(theme);
    using Tone = ThermalPowerRows::Tone;
    EXPECT_EQ(widget.toneColor(Tone::ok), theme.okColor());
    EXPECT_EQ(widget.toneColor(Tone::alert), theme.alertColor());
    // Dim and faint are the same foreground colour at two strengths, 0.7 and 0.5.
    EXPECT_EQ(widget.toneColor(Tone::dim), CyberTheme::color(theme.fg, 0.7));
    EXPECT_EQ(widget.toneColor(Tone::faint), CyberTheme::color(theme.fg, 0.5));
}

// A machine without a battery keeps no room for a battery's lines: its least and preferred heights are
// those of what it shows.
TEST(ThermalPowerWidget, KeepsRoomOnlyForWhatThisMachineShows)
{
    ThermalPowerWidget widget(DrawerUi::theme());
    widget.setContext(DrawerUi::context(false));
    widget.resize(340, 300);
    widget.show();
    PowerReading desktop;
    desktop.thermalSensors = true;
    widget.present(desktop);
    TestLoop::flush();
    const int bare = widget.minimumSizeHint().height();
    // Least and preferred height are equal, so no spare room is kept for lines that might come
    // later.
    EXPECT_EQ(widget.sizeHint().height(), bare);

    PowerReading laptop = desktop;
    laptop.hasBattery = true;
    laptop.percent = 57;
    laptop.watts = -12.5;
    laptop.minutesLeft = 143;
    widget.present(laptop);
    TestLoop::flush();
    const int battery = widget.minimumSizeHint().height();
    EXPECT_GT(battery, bare);
    // The battery adds exactly two lines to the text; the height check that follows allows for
    // spacing between them.
    EXPECT_EQ(ThermalPowerRows::lines(laptop).size(), ThermalPowerRows::lines(desktop).size() + 2);
    // Two more lines of the same font, at least.
    EXPECT_GE(battery - bare, 2 * QFontMetrics(WidgetFonts::mono()).height());
}

// Before its first reading the widget keeps the room this machine's reading takes: a machine without a
// battery gets the compact height at once, as the drawer shares heights before any reading arrives.
TEST(ThermalPowerWidget, KnowsWhetherThereIsABatteryBeforeTheFirstReading)
{
    struct Case {
        const char* name;
        const char* supply; // type of the one power supply under the root
        bool battery;
        // Filled in by the loop and compared after it, which is why the table is not const.
        int least = 0;
    };
    Case cases[] = {{"desktop", "Mains", false}, {"laptop", "Battery", true}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // The temporary folder takes the place of the file system root, so the test decides which
        // supply is found, whatever the machine has.
        const QString folder = root.filePath(QStringLiteral("sys/class/power_supply/supply0"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile type(folder + QStringLiteral("/type"));
        ASSERT_TRUE(type.open(QIODevice::WriteOnly));
        type.write(QByteArray(c.supply) + '\n');
        // Closing writes out the buffered text; it must happen before the widget is built and
        // looks for the type.
        type.close();

        ThermalPowerWidget widget(DrawerUi::theme(), root.path());
        widget.setContext(DrawerUi::context(false));
        // Measured before any reading is presented, so it rests on what was found under the root
        // alone.
        c.least = widget.minimumSizeHint().height();

        PowerReading reading;
        reading.hasBattery = c.battery;
        if (c.battery) {
            reading.percent = 57;
            reading.watts = -12.5;
            reading.minutesLeft = 143;
        }
        widget.present(reading);
        // The first reading must not change the height, or the drawer would have to share out its
        // space again.
        EXPECT_EQ(widget.minimumSizeHint().height(), c.least);
    }
    // Without this, a widget that claimed one fixed height for both machines would pass.
    EXPECT_LT(cases[0].least, cases[1].least);
}
