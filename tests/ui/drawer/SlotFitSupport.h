#pragma once
// What the fit tests share: the application's views with the wire on a fixed half hour and the cipher
// drop on a seeded bag (what a slot has to fit is the same on every run), a feed for one kind of panel,
// whether a text is on show, a machine's network and a laptop's power supply.
#include "core/network/NetModel.h"
#include "platform/WifiRadio.h"
#include "support/AllWidgetKinds.h"
#include "support/DrawnText.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/chat/NightCityWireWidget.h"
#include "ui/system/ThermalPowerWidget.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetViews.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace SlotFitSupport {

template <typename W> std::function<void(CyberWidget&)> as(std::function<void(W&)> f)
{
    return [f](CyberWidget& widget) {
        auto* w = qobject_cast<W*>(&widget);
        ASSERT_TRUE(w) << widget.metaObject()->className();
        f(*w);
    };
}

// Whether `text` is drawn where one can see it.
inline bool showsText(CyberWidget& panel, const QString& text)
{
    for (const DrawnText& t : TextRecorder::of(panel))
        if (t.text.contains(text) && !t.seen().isEmpty())
            return true;
    return false;
}

// A cipher drop's own random source, which goes with it.
struct SeededRandom : QObject {
    QRandomGenerator random{7};
};

// A machine's network as the stats panel's section reads it: a wired default link, on a laptop Wi-Fi on
// standby beside it, and a handful of connections, on a clock that moves a second at each sample.
struct Network {
    struct Radio : WifiRadio {
        std::optional<WifiReading> read(const QString&, bool) override
        {
            return WifiReading{-70, -90, 36, 2, 433.3, std::nullopt};
        }
    };
    // `wifi`: a laptop's Wi-Fi card beside the wire; without it the machine has Ethernet only.
    explicit Network(bool withWifi = true) : wifi(withWifi) {}

    bool wifi;
    QDateTime clock = QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5));
    QMap<QString, IfCounters> counters =
        wifi ? QMap<QString, IfCounters>{{QStringLiteral("eth0"), {}}, {QStringLiteral("wlan0"), {}}}
             : QMap<QString, IfCounters>{{QStringLiteral("eth0"), {}}};
    Radio radio;
    NetModel model{sources()};

    NetModel::Sources sources()
    {
        NetModel::Sources s;
        s.counters = [this] {
            IfCounters& e = counters[QStringLiteral("eth0")];
            e.ibytes += 180'000;
            e.obytes += 40'000;
            e.ipk += 140;
            e.opk += 60;
            e.baud = 1'000'000'000;
            if (wifi)
                counters[QStringLiteral("wlan0")].ierr = 3;
            return counters;
        };
        s.addresses = [this] {
            QMap<QString, QString> out{{QStringLiteral("eth0"), QStringLiteral("10.0.0.5")}};
            if (wifi)
                out.insert(QStringLiteral("wlan0"), QStringLiteral("192.168.1.20"));
            return out;
        };
        s.kinds = [this] {
            QMap<QString, NetIface::Kind> out{{QStringLiteral("eth0"), NetIface::Kind::ethernet}};
            if (wifi)
                out.insert(QStringLiteral("wlan0"), NetIface::Kind::wifi);
            return out;
        };
        s.routes = [] {
            return RouteTable{QStringLiteral("eth0"), {{QStringLiteral("eth0"), QStringLiteral("10.0.0.1")}}};
        };
        s.radio = &radio;
        s.clock = [this] {
            clock = clock.addSecs(1);
            return clock;
        };
        s.connections = [](QObject*, int, std::function<void(QList<NetConn>)> done) {
            done({{QStringLiteral("firefox-esr"), 4102, QStringLiteral("eth0"), QStringLiteral("10.0.0.21"),
                   QStringLiteral("443"), QStringLiteral("Established"), 900000},
                  {QStringLiteral("ssh"), 2210, QStringLiteral("eth0"), QStringLiteral("10.0.0.9"),
                   QStringLiteral("22"), QStringLiteral("Established"), 52000},
                  {QStringLiteral("quorterm-helper-daemon"), 77, QStringLiteral("eth0"),
                   QStringLiteral("fd00:1234:5678:9abc:def0:1234:5678:9abc"), QStringLiteral("8443"),
                   QStringLiteral("CloseWait"), 1200},
                  {QStringLiteral("curl"), 812, QStringLiteral("eth0"), QStringLiteral("10.0.0.7"),
                   QStringLiteral("80"), QStringLiteral("TimeWait"), 0}});
        };
        s.lookUp = [](const QString& address) { return address; };
        return s;
    }
};

// A laptop's /sys: one system battery, as the fit tests' power readings have. The widget learns from it
// what it will show before its first reading, so the host machine's own battery changes nothing.
inline const QString& laptopRoot()
{
    static const QTemporaryDir dir;
    static const QString root = [] {
        const QString folder = dir.filePath(QStringLiteral("sys/class/power_supply/BAT0"));
        QDir().mkpath(folder);
        QFile type(folder + QStringLiteral("/type"));
        if (type.open(QIODevice::WriteOnly))
            type.write("Battery\n");
        return dir.path();
    }();
    return root;
}

inline const WidgetViews& fitViews()
{
    static const WidgetViews views = [] {
        QList<WidgetKindRow> rows = allKindRows();
        for (WidgetKindRow& row : rows) {
            if (row.rules.kind == WidgetKind(QStringLiteral("wire")))
                row.view = [](const CyberTheme& theme) -> std::unique_ptr<CyberWidget> {
                    return std::make_unique<NightCityWireWidget>(
                        theme, [] { return QDateTime(QDate(2026, 3, 14), QTime(21, 10), QTimeZone::utc()); }, nullptr);
                };
            if (row.rules.kind == WidgetKind(QStringLiteral("thermal")))
                row.view = [](const CyberTheme& theme) -> std::unique_ptr<CyberWidget> {
                    return std::make_unique<ThermalPowerWidget>(theme, laptopRoot());
                };
            if (row.rules.kind == WidgetKind(QStringLiteral("cipherdrop")))
                row.view = [](const CyberTheme& theme) -> std::unique_ptr<CyberWidget> {
                    auto* seeded = new SeededRandom;
                    auto widget = std::make_unique<CipherDropWidget>(theme, &seeded->random);
                    seeded->setParent(widget.get());
                    return widget;
                };
        }
        return WidgetViews(rows);
    }();
    return views;
}

} // namespace SlotFitSupport
