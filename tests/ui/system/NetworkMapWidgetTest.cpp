// The network map widget on project files in a temporary folder; its pings go to 127.0.0.1 only.
#include "ui/system/NetworkMapWidget.h"

#include "../theme/Screenshot.h"
#include "SystemUiSupport.h"
#include "core/network/Ping.h"

#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

namespace {

// Shows the widget with one project setting for as long as the struct lives. Only the frame is
// released here; widget is a plain pointer for the tests to query.
struct Shown {
    NetworkMapWidget* widget;
    std::unique_ptr<QWidget> frame;

    explicit Shown(const QString& project)
    {
        widget = new NetworkMapWidget(DrawerUi::theme());
        WidgetContext c = DrawerUi::context(true);
        c.widgetConfig[NetworkMap::settingKey] = project;
        // The setting goes in before the frame is shown, so the widget never appears without it.
        widget->setContext(c);
        frame.reset(SystemUi::framed(widget, QSize(340, 200)));
        frame->show();
    }

    // Compares with the count at the time of the call, so a refresh that ended earlier does not
    // satisfy it: from 1, it waits for 2.
    bool refreshed()
    {
        const int before = widget->refreshes();
        return TestLoop::waitUntil([&] { return widget->refreshes() > before; }, 60000);
    }
};

} // namespace

TEST(NetworkMapWidget, PingsProjectDevicesOneByOne)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Lab.topolyx"));
    // One device can be pinged, one has further arguments after its address, and one has no
    // address at all.
    SystemUi::write(project, R"({"name":"Lab","scan":{"devices":[
        {"hostname":"loopback","managementAddress":"127.0.0.1","vendor":"Linux","model":"lo"},
        {"hostname":"spaced","managementAddress":"127.0.0.1 -c 9"},
        {"hostname":"unaddressed"}]}})");
    Shown shown(project);
    ASSERT_TRUE(shown.refreshed());
    EXPECT_EQ(shown.widget->title(), QStringLiteral("TOPOLYX · Lab · 3 devices"));
    ASSERT_EQ(shown.widget->rows().size(), 3);
    EXPECT_EQ(shown.widget->rows()[0], (MapRow{"loopback", "127.0.0.1", "Linux lo", true}));
    // up has three states: an empty value means no ping result, which is different from false.
    EXPECT_EQ(shown.widget->rows()[1].up, std::nullopt);
    EXPECT_EQ(shown.widget->rows()[2].up, std::nullopt);
}

TEST(NetworkMapWidget, FifosOversizeAndBrokenProjectsFallBackToArpWithoutAFreeze)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.topolyx"));
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big.topolyx"));
    {
        // The inner scope closes the file before a widget gets its path. Its size is one byte over
        // the limit.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(NetworkMap::maxProjectBytes + 1));
    }
    const QString broken = dir.filePath(QStringLiteral("broken.topolyx"));
    SystemUi::write(broken, "{\"scan\":");

    // /dev/zero never reaches an end, so reading it until end of file would not return.
    for (const QString& setting : {fifo, big, broken, QStringLiteral("/dev/zero"), QStringLiteral("ARP")}) {
        Shown shown(setting);
        ASSERT_TRUE(shown.refreshed()) << setting.toStdString();
        // Only the start of the title is compared, because the rest may differ between machines.
        // The row loop below also accepts an empty list.
        EXPECT_TRUE(shown.widget->title().startsWith(QStringLiteral("LOCAL ARP NEIGHBORS · ")))
            << setting.toStdString();
        for (const MapRow& row : shown.widget->rows())
            EXPECT_EQ(row.up, true);
    }
}

TEST(NetworkMapWidget, Picture)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Home.topolyx"));
    // The rows differ in what they lack: an address, a model, or a host name.
    SystemUi::write(project, R"({"name":"Home Lab","scan":{"devices":[
        {"hostname":"loopback","managementAddress":"127.0.0.1","vendor":"Linux","model":"lo"},
        {"hostname":"nas","vendor":"Synology","model":"DS920+"},
        {"hostname":"printer","managementAddress":"fe80::1%eth0","vendor":"Brother"},
        {"managementAddress":"127.0.0.1"}]}})");
    Shown shown(project);
    ASSERT_TRUE(shown.refreshed());
    TestLoop::flush();
    Screenshot::expectMatches(shown.frame->grab().toImage(), QStringLiteral("network-map"),
                              QStringLiteral("ui-system"));
}

TEST(Ping, AnswersLaterAlsoWhenItRefusesAHost)
{
    QObject context;
    struct Case {
        QString host;
        bool answers;
    };
    for (const Case& c : {Case{QStringLiteral("127.0.0.1"), true}, Case{QStringLiteral("-oProxyCommand=x"), false},
                          Case{QStringLiteral("127.0.0.1 -c 9"), false}}) {
        // The outer optional tells whether the callback ran, the inner one whether a time came
        // back. A refused host therefore ends as a set outer value holding an empty inner one.
        std::optional<std::optional<double>> result;
        Ping::once(c.host, 2000, &context, [&result](std::optional<double> ms) { result = ms; });
        EXPECT_FALSE(result) << "answered from inside the call: " << c.host.toStdString();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return result.has_value(); })) << c.host.toStdString();
        EXPECT_EQ(result->has_value(), c.answers) << c.host.toStdString();
    }
}
