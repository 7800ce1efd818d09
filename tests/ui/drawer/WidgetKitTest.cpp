// The widgets' shared views and the view table.
#include "DrawerUiSupport.h"
#include "support/AllWidgetKinds.h"
#include "ui/ambient/BusyModeWidget.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/ambient/GlitchFaceWidget.h"
#include "ui/ambient/GlitchPetWidget.h"
#include "ui/ambient/GlobeTraceWidget.h"
#include "ui/kit/OutlineButton.h"
#include "ui/shell/CommandLedgerWidget.h"
#include "ui/system/ClipboardWidget.h"
#include "ui/system/GitPulseWidget.h"
#include "ui/system/NetworkMapWidget.h"
#include "ui/system/PortWatchWidget.h"
#include "ui/widgetkit/NeedsHost.h"
#include "ui/widgetkit/Sparkline.h"
#include "ui/widgetkit/WidgetMessage.h"

#include <QImage>
#include <QSet>
#include <QTest>
#include <typeindex>

namespace {
// The registration is the side effect of initialising this static, so it is done before main runs
// a test. GoogleTest takes ownership of the environment, and a widget may only be constructed once
// a QApplication exists.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Paints the values over a 100 by 50 image that starts fully transparent, so the alpha of a pixel
// tells whether, and how strongly, it was painted.
QImage sparkline(const QList<double>& values)
{
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. Without this fill the comparisons of whole images
    // below would depend on leftover memory.
    image.fill(Qt::transparent);
    QPainter p(&image);
    Sparkline::paint(p, QRectF(0, 0, 100, 50), values, QColor(255, 0, 0));
    return image;
}

} // namespace

TEST(DrawerViews, EveryKindHasAViewTypeOfItsOwnAndTheBuiltOnesAreReal)
{
    // Equal types collapse in the set, so its size matches the number of kinds only when no two
    // kinds share a view type.
    QSet<std::type_index> types;
    for (const WidgetKind& kind : allWidgetKinds()) {
        const std::unique_ptr<CyberWidget> view = DrawerViews::view(kind, DrawerUi::theme());
        ASSERT_TRUE(view);
        // typeid on the dereferenced pointer gives the type of the object itself, not CyberWidget.
        // It needs the non-null check above, since a null pointer here would throw.
        types.insert(std::type_index(typeid(*view)));
        EXPECT_NE(std::type_index(typeid(*view)), std::type_index(typeid(CyberWidget))) << kind.id().toStdString();
    }
    EXPECT_EQ(types.size(), int(allWidgetKinds().size()));
    const CyberTheme theme = DrawerUi::theme();
    // Each temporary view lives until the end of its own statement, long enough for the cast to
    // look at it.
    EXPECT_TRUE(dynamic_cast<CommandLedgerWidget*>(DrawerViews::view(WidgetKind(u"ledger"), theme).get()));
    EXPECT_TRUE(dynamic_cast<PortWatchWidget*>(DrawerViews::view(WidgetKind(u"ports"), theme).get()));
    EXPECT_TRUE(dynamic_cast<GitPulseWidget*>(DrawerViews::view(WidgetKind(u"git"), theme).get()));
    EXPECT_TRUE(dynamic_cast<ClipboardWidget*>(DrawerViews::view(WidgetKind(u"clipboard"), theme).get()));
    EXPECT_TRUE(dynamic_cast<NetworkMapWidget*>(DrawerViews::view(WidgetKind(u"netmap"), theme).get()));
    EXPECT_TRUE(dynamic_cast<BusyModeWidget*>(DrawerViews::view(WidgetKind(u"busy"), theme).get()));
    EXPECT_TRUE(dynamic_cast<GlitchFaceWidget*>(DrawerViews::view(WidgetKind(u"glitch"), theme).get()));
    EXPECT_TRUE(dynamic_cast<GlitchPetWidget*>(DrawerViews::view(WidgetKind(u"glitchpet"), theme).get()));
    EXPECT_TRUE(dynamic_cast<CipherDropWidget*>(DrawerViews::view(WidgetKind(u"cipherdrop"), theme).get()));
    EXPECT_TRUE(dynamic_cast<GlobeTraceWidget*>(DrawerViews::view(WidgetKind(u"globe"), theme).get()));
}

TEST(Sparkline, DrawsNothingForOneValueAndClampsOthers)
{
    const QImage one = sparkline({0.5});
    EXPECT_EQ(one, [] {
        QImage blank(100, 50, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }());

    // [0, 1]: the diagonal from bottom-left to top-right, the triangle under it tinted, above it clear.
    const QImage diagonal = sparkline({0, 1});
    // The line runs from (0, 50) to (100, 0) and so passes (50, 25). Smoothing may spread it over
    // neighbouring pixels, so the strongest alpha of the 3 by 3 block counts.
    int onLine = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            onLine = std::max(onLine, qAlpha(diagonal.pixel(50 + dx, 25 + dy)));
    EXPECT_GT(onLine, 200) << "on the line";
    // At x = 80 the line is at y = 10, so this pixel lies 30 below it, in the fill alone. The
    // bounds leave room for a faint tint but not for the line's own strength.
    const int tinted = qAlpha(diagonal.pixel(80, 40));
    EXPECT_GT(tinted, 20);
    EXPECT_LT(tinted, 60);
    // At x = 20 the line is at y = 40, which puts this pixel 30 above it.
    EXPECT_EQ(qAlpha(diagonal.pixel(20, 10)), 0) << "above the line";

    // -3 and 7 are drawn like 0 and 1; not-a-number like 0.
    EXPECT_EQ(sparkline({-3, 7}), diagonal);
    EXPECT_EQ(sparkline({std::nan(""), 1}), diagonal);
}

TEST(WidgetMessage, UsesTheForegroundAt70PercentUnlessGivenAColour)
{
    const CyberTheme theme = DrawerUi::theme();
    WidgetMessage message(theme, QStringLiteral("waiting"));
    EXPECT_EQ(message.color(), CyberTheme::color(theme.fg, 0.7));
    EXPECT_TRUE(message.wordWrap());
    EXPECT_EQ(message.alignment(), Qt::AlignTop | Qt::AlignLeft);
    // One call replaces both text and colour, and both are read back below.
    message.setMessage(QStringLiteral("failed"), theme.alertColor());
    EXPECT_EQ(message.color(), theme.alertColor());
    EXPECT_EQ(message.text(), "failed");
}

TEST(NeedsHost, ListsAtMostThreeHosts)
{
    struct Case {
        QStringList hosts;
        const char* hint;
    };
    // With no hosts the brackets go too. Of five hosts the first three are named in the order
    // given, with no sign that others were left out.
    const Case cases[] = {
        {{}, "Click the ⚙ gear to pick one."},
        {{"a"}, "Click the ⚙ gear to pick one (a)."},
        {{"a", "b", "c", "d", "e"}, "Click the ⚙ gear to pick one (a, b, c)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeedsHost::hint(c.hosts), QString::fromUtf8(c.hint));
    // The middle line is the text hint() gives for the same list, here with the single host in
    // brackets.
    const NeedsHost view(DrawerUi::theme(), QStringList{"box"});
    EXPECT_EQ(view.lines(), (QStringList{"No SSH host chosen — or ssh somewhere in the main pane.",
                                         "Click the ⚙ gear to pick one (box).",
                                         "Uses your ~/.ssh/config + keys/agent; nothing is stored."}));
}

TEST(OutlineButton, RunsItsActionAndShowsOnlyTheSymbolWithoutATitle)
{
    // The action holds a reference to this counter, which is declared before the button and
    // therefore outlives it.
    int runs = 0;
    std::unique_ptr<OutlineButton> button(
        outlined(QStringLiteral("Play"), QStringLiteral("music.note"), Qt::cyan, [&] { ++runs; }));
    const std::unique_ptr<OutlineButton> bare(outlined({}, QStringLiteral("music.note"), Qt::cyan, [] {}));
    // Both buttons carry the same symbol, so the extra width comes from the title.
    EXPECT_LT(bare->sizeHint().width(), button->sizeHint().width());
    // No layout sizes this button. A click without a position aims at the widget's centre, so the
    // size is settled first.
    button->resize(button->sizeHint());
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}
