#pragma once
// What the drawer view tests share: the application, a drawer model on a settings file of its own,
// a theme, and commands fed to a tracker as the shell integration reports them.
#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/shell/CommandTracker.h"
#include "core/theme/ThemeCatalog.h"
#include "core/widgetkit/WidgetContext.h"
#include "platform/Defaults.h"
#include "support/AllWidgetKinds.h"
#include "support/TestLoop.h"
#include "ui/focus/WindowKeyboard.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace DrawerUi {

inline CyberTheme theme()
{
    return ThemeCatalog::originals().front();
}

// A slot's context: whether widgets may run now, and its settings.
inline WidgetContext context(bool active, const WidgetConfig& config = {})
{
    WidgetContext context;
    context.widgetsActive = active;
    context.widgetConfig = config;
    return context;
}

// The drawer's own randomness, except that a slot added at random never gets a kind that reaches other
// machines on its own (pings, requests, remote shells): tests stay on this one.
inline DrawerModel::Environment localEnvironment()
{
    DrawerModel::Environment environment;
    environment.random = [](quint32 bound) -> quint32 {
        static const QList<WidgetKind> remote{WidgetKind(u"ping"),    WidgetKind(u"pulse"), WidgetKind(u"netmap"),
                                              WidgetKind(u"weather"), WidgetKind(u"cert"),  WidgetKind(u"sshstats"),
                                              WidgetKind(u"logtail"), WidgetKind(u"irc"),   WidgetKind(u"grok"),
                                              WidgetKind(u"wire")};
        const auto& kinds = allWidgetKinds();
        for (;;) {
            const quint32 value = QRandomGenerator::global()->bounded(bound);
            if (bound != quint32(kinds.size()) || !remote.contains(kinds[value]))
                return value;
        }
    };
    return environment;
}

struct Model {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    DrawerModel drawer{defaults, allWidgetRules(), localEnvironment()};
    // One window's state of it, and the keeper of its keyboard.
    DrawerWindowState window{drawer};
    WindowKeyboard keyboard;

    explicit Model(const QList<WidgetKind>& kinds = {WidgetKind(u"stats"), WidgetKind(u"clocks"),
                                                     WidgetKind(u"ledger")})
    {
        QList<WidgetSlot> slotList;
        for (const WidgetKind& kind : kinds)
            slotList << WidgetSlot(kind);
        drawer.setSlotList(slotList);
    }
};

// One finished command: prompt at `row`, output from row + 1, ended `endedAgo` seconds before now.
inline void runCommand(CommandTracker& tracker, const QString& line, qint64 exit, double seconds, qint64 row,
                       double endedAgo = 5)
{
    // Never before today's midnight, so "today" holds whenever the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime end = std::max(now.addMSecs(qint64(-endedAgo * 1000)), QDateTime(now.date(), QTime(0, 0)));
    const QDateTime start = end.addMSecs(qint64(-seconds * 1000));
    tracker.handle(ShellEvent::promptStart(), row, start);
    tracker.handle(ShellEvent::currentCommand(line), row, start);
    tracker.handle(ShellEvent::outputStart(), row + 1, start);
    tracker.handle(ShellEvent::commandEnd(exit), row + 2, end);
}

} // namespace DrawerUi
