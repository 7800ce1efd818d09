// Every panel kind, given settings that are markup, shows them as written: no label guesses rich text.
#include "DrawerUiSupport.h"
#include "support/AllWidgetKinds.h"
#include "support/PlainLabels.h"

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

TEST(HostileText, NoPanelShowsMarkupFromItsSettings)
{
    const WidgetRules rules = allWidgetRules();
    for (const WidgetKind& kind : allWidgetKinds()) {
        SCOPED_TRACE(kind.rawValue().toStdString());
        WidgetConfig config;
        // The keys come from the rules of the kind, so a setting declared there later is covered
        // without a change here.
        for (const WidgetSetting& setting : rules.settings(kind))
            config.insert(setting.key, PlainLabels::hostile);
        const std::unique_ptr<CyberWidget> view = DrawerViews::view(kind, DrawerUi::theme());
        // The settings go in before the first show, and the panel stays paused.
        view->setContext(DrawerUi::context(false, config));
        view->resize(420, 320);
        view->show();
        TestLoop::flush();
        // Comparing with an empty list, not a count, makes a failure print the offending labels.
        EXPECT_EQ(PlainLabels::offenders(view.get()), QStringList());
    }
}
