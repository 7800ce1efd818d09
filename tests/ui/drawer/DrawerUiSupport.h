#pragma once
// What the drawer view tests share: the application, a drawer model on a settings file of its own,
// a theme, and commands fed to a tracker as the shell integration reports them.
#include "core/drawer/DrawerModel.h"
#include "core/drawer/WidgetContext.h"
#include "core/shell/CommandTracker.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "support/TestLoop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace DrawerUi {

inline CyberTheme theme()
{
    return ThemeCatalog::builtIns().front();
}

// A slot's context: whether widgets may run now, and its settings.
inline WidgetContext context(bool active, const WidgetConfig& config = {})
{
    WidgetContext context;
    context.widgetsActive = active;
    context.widgetConfig = config;
    return context;
}

struct Model {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    DrawerModel drawer{defaults};

    explicit Model(const QList<WidgetKind>& kinds = {WidgetKind::stats, WidgetKind::clocks, WidgetKind::ledger})
    {
        QList<WidgetSlot> slotList;
        for (const WidgetKind kind : kinds)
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
