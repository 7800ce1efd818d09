#pragma once
// What the network widget tests share: the application, a theme, and a widget shown in a card-coloured
// frame with the slot's inner margin (for the pictures), with a context whose settings it may write.
#include "core/theme/ThemeCatalog.h"
#include "support/TestLoop.h"
#include "ui/widgetkit/CyberWidget.h"

#include <QApplication>
#include <QFile>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace NetworkUi {

inline CyberTheme theme()
{
    return ThemeCatalog::originals().front();
}

// "127.0.0.1, ::1", or 127.0.0.1 alone where the machine has no IPv6 (some containers).
inline QString loopbackHosts()
{
    QFile table(QStringLiteral("/proc/net/if_inet6"));
    const bool v6 = table.open(QIODevice::ReadOnly) && table.readAll().contains("00000000000000000000000000000001");
    return v6 ? QStringLiteral("127.0.0.1, ::1") : QStringLiteral("127.0.0.1");
}

// A widget in a frame, whose setting writes land in `config` and reach the widget as a slot's would.
template <typename W> struct Shown {
    W* widget;
    std::unique_ptr<QWidget> frame;
    WidgetConfig config;
    bool active;
    WidgetServices services; // what the program would hand down; none by default

    Shown(const WidgetConfig& settings, bool active, QSize size = QSize(340, 260))
        : Shown(new W(theme()), settings, active, size)
    {
    }
    // A widget built by the test (with a seam of its own, such as a port).
    Shown(W* made, const WidgetConfig& settings, bool active, QSize size = QSize(340, 260))
        : widget(made), config(settings), active(active)
    {
        apply();
        frame = std::make_unique<QWidget>();
        frame->setAutoFillBackground(true);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, widget->theme().cardColor());
        frame->setPalette(palette);
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(widget);
        frame->resize(size);
        frame->show();
    }

    void apply()
    {
        WidgetContext c;
        c.widgetsActive = active;
        c.widgetConfig = config;
        c.services = services;
        c.widgetSetConfig = WidgetSetConfig([this](const QString& key, const QString& value) {
            if (value.trimmed().isEmpty())
                config.remove(key);
            else
                config[key] = value;
            // As the drawer does: the new settings arrive later, not from inside the write.
            QMetaObject::invokeMethod(
                widget, [this] { apply(); }, Qt::QueuedConnection);
        });
        widget->setContext(c);
    }

    // The program's objects the widget is handed from now on.
    void serve(const WidgetServices& given)
    {
        services = given;
        apply();
    }
    void set(const QString& key, const QString& value)
    {
        config[key] = value;
        apply();
    }
    void setActive(bool on)
    {
        active = on;
        apply();
    }
};

} // namespace NetworkUi
