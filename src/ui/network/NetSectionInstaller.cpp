/*
 * Gives SystemStatsWidget a factory that builds a NetSection around the shared model; remove()
 * swaps it for an empty one.
 */
#include "ui/network/NetSectionInstaller.h"

#include "core/network/NetModel.h"
#include "ui/network/NetSection.h"
#include "ui/system/SystemStatsWidget.h"

#include <QPointer>

namespace NetSectionInstaller {

void install(NetModel& model)
{
    SystemStatsWidget::setExtraSection(
        [model = QPointer<NetModel>(&model)](const CyberTheme& theme,
                                             const WidgetConfig& config) -> std::unique_ptr<CyberWidget> {
            // QPointer turns null when the model is destroyed, so a widget built after that gets
            // no section.
            if (!model)
                return nullptr;
            return std::make_unique<NetSection>(theme, config, *model);
        });
}

void remove()
{
    SystemStatsWidget::setExtraSection({});
}

} // namespace NetSectionInstaller
