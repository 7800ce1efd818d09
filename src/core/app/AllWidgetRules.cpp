/*
 * Joins the rule rows of the six subsystems, system first and shell last, and builds one
 * WidgetRules from them. A subsystem's rows take part only when it is named in this list.
 */
#include "core/app/AllWidgetRules.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "core/chat/ChatWidgetRules.h"
#include "core/media/MediaWidgetRules.h"
#include "core/network/NetworkWidgetRules.h"
#include "core/shell/ShellWidgetRules.h"
#include "core/system/SystemWidgetRules.h"

WidgetRules allWidgetRules()
{
    QList<WidgetKindRules> rows;
    for (const QList<WidgetKindRules>& subsystem :
         {SystemWidgetRules::rows(), NetworkWidgetRules::rows(), ChatWidgetRules::rows(), MediaWidgetRules::rows(),
          AmbientWidgetRules::rows(), ShellWidgetRules::rows()})
        rows += subsystem;
    return WidgetRules(rows);
}
