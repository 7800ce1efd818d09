// The log tail, certificate and pulse panels in the smallest slot the drawer gives (five slots in a
// 1320×820 window, with and without the drawer's scroll bar): whole rows only, none over another, every
// status readable, and a reviewed picture of each.
#include "../theme/Screenshot.h"
#include "NetworkUiSupport.h"
#include "core/network/SSHStream.h"
#include "ui/network/CertExpiryWidget.h"
#include "ui/network/LogTailWidget.h"
#include "ui/network/PulseWidget.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/TailLines.h"

#include <QLabel>
#include <QTemporaryDir>

namespace {

// What a slot of five in a 1320×820 window leaves its widget (the slot's frame and header taken off, and
// the drawer's scroll bar, which shows when the slots do not fit), as measured in the running program.
constexpr QSize smallest(320, 72);

// The widget's size inside a frame of the slot's inner margin.
QSize framed(QSize inner)
{
    return inner + QSize(20, 20);
}

// Each row inside the panel at no less than the height its content needs, and no two rows overlapping.
void expectWholeRows(const QWidget* panel, const QList<const QWidget*>& rows)
{
    QList<QRect> placed;
    for (const QWidget* row : rows) {
        ASSERT_TRUE(row->isVisibleTo(panel)) << row->metaObject()->className();
        const QRect r(row->mapTo(panel, QPoint(0, 0)), row->size());
        EXPECT_TRUE(panel->rect().contains(r))
            << row->metaObject()->className() << " " << r.y() << "+" << r.height() << " in " << panel->height();
        const int needed =
            row->hasHeightForWidth() ? row->heightForWidth(row->width()) : row->minimumSizeHint().height();
        EXPECT_GE(r.height(), needed) << row->metaObject()->className();
        for (const QRect& other : placed)
            EXPECT_FALSE(r.intersects(other)) << row->metaObject()->className();
        placed << r;
    }
}

} // namespace

TEST(SmallSlot, LogTailKeepsItsStatusReadable)
{
    QTemporaryDir home;
    struct Case {
        const char* name;
        const char* host;
        const char* path;
        QString status; // what the status line must show whole
    };
    const Case cases[] = {
        {"logtail-small-invalid", "web 1", "", QStringLiteral("invalid host")},
        {"logtail-small-disconnected", "deploy@build-server-07.internal.example", "/var/log/nginx/access.log",
         QStringLiteral("disconnected (1) · retry 1 in 3 s")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An ssh that fails at once: the stream ends as a dropped session would.
        auto* widget = new LogTailWidget(NetworkUi::theme(), SSH::Client{QStringLiteral("/bin/false"), home.path()});
        WidgetConfig config{{"host", QString::fromUtf8(c.host)}};
        if (*c.path)
            config.insert("path", QString::fromUtf8(c.path));
        NetworkUi::Shown<LogTailWidget> shown(widget, config, true, framed(smallest));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->statusText() == c.status; }))
            << widget->statusText().toStdString();
        TestLoop::flush();
        EXPECT_EQ(widget->statusLine()->text(), c.status);
        expectWholeRows(widget, {widget->where(), widget->statusLine(), widget->tail()});
        EXPECT_GE(widget->tail()->height(), LogTailWidget::rowHeight);
        Screenshot::expectMatches(shown.frame->grab().toImage(), QString::fromUtf8(c.name),
                                  QStringLiteral("ui-network"));
    }
}

TEST(SmallSlot, CertExpiryShowsWholeRowsAndHowManyAreHidden)
{
    const QString seven = QStringLiteral("alpha.example, beta.example, gamma.example, delta.example, "
                                         "epsilon.example, zeta.example, eta.example");
    // Not active: nothing is checked, the rows are filled by hand.
    NetworkUi::Shown<CertExpiryWidget> shown({{"domains", seven}}, false, framed(smallest));
    CertExpiryWidget* widget = shown.widget;
    widget->store("alpha.example", 120);
    widget->store("beta.example", 21);
    widget->store("gamma.example", std::nullopt);
    TestLoop::flush();

    EXPECT_GE(widget->minimumSizeHint().height(), CertExpiryWidget::rowHeight());
    EXPECT_GT(widget->minimumSizeHint().width(), 0);
    const qsizetype rows = widget->shownDomains().size();
    ASSERT_GE(rows, 1);
    EXPECT_LT(rows, 7);
    // The rows and the hint under them, all whole.
    const int used = int(rows + 1) * CertExpiryWidget::rowHeight() + int(rows) * CertExpiryWidget::rowGap;
    EXPECT_LE(used, widget->height());
    EXPECT_EQ(widget->moreText(), QStringLiteral("+%1 more").arg(7 - rows));
    // The failed check first, then the one turning yellow, then the rest in list order.
    const QStringList urgentFirst{"gamma.example",   "beta.example", "alpha.example", "delta.example",
                                  "epsilon.example", "zeta.example", "eta.example"};
    EXPECT_EQ(widget->shownDomains(), urgentFirst.mid(0, rows));
    Screenshot::expectMatches(shown.frame->grab().toImage(), QStringLiteral("cert-small"),
                              QStringLiteral("ui-network"));

    // A slot tall enough shows every row and no hint.
    shown.frame->resize(framed(QSize(smallest.width(), 400)));
    TestLoop::flush();
    EXPECT_EQ(widget->shownDomains().size(), 7);
    EXPECT_EQ(widget->moreText(), QString());
}

TEST(SmallSlot, PulseKeepsADownHostsStateWhole)
{
    // Ten-second cycles: thirteen misses are 130 silent seconds.
    NetworkUi::Shown<PulseWidget> shown({{"hosts", "gateway, 10.9.9.9, nas.lan"}, {"interval", "10"}}, false,
                                        framed(QSize(smallest.width(), 240)));
    PulseModel model(shown.widget->hosts());
    for (int i = 0; i < 20; ++i)
        model.record(
            {{"gateway", 2.5}, {"10.9.9.9", i < 7 ? std::optional<double>(41.0) : std::nullopt}, {"nas.lan", 9.0}}, 10);
    shown.widget->present(model);
    TestLoop::flush();
    EXPECT_EQ(shown.widget->shownStatusLines(), (QStringList{"UP", "UNREACHABLE · 130 s", "UP"}));
    Screenshot::expectMatches(shown.frame->grab().toImage(), QStringLiteral("pulse-narrow"),
                              QStringLiteral("ui-network"));
}

// Too short for every host, the board keeps the host that is down and says how many rows it left out.
TEST(SmallSlot, PulseShowsTheDownHostFirst)
{
    NetworkUi::Shown<PulseWidget> shown({{"hosts", "gateway, 1.1.1.1, nas.lan, 10.9.9.9"}, {"interval", "10"}}, false,
                                        framed(QSize(smallest.width(), 240)));
    PulseModel model(shown.widget->hosts());
    for (int i = 0; i < 20; ++i)
        model.record({{"gateway", 2.5}, {"1.1.1.1", 14.0}, {"nas.lan", 9.0}, {"10.9.9.9", std::nullopt}}, 10);
    shown.widget->present(model);
    shown.frame->resize(framed(QSize(smallest.width(), shown.widget->minimumSizeHint().height())));
    TestLoop::flush();
    ASSERT_EQ(shown.widget->height(), shown.widget->minimumSizeHint().height());
    const QStringList lines = shown.widget->shownStatusLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LT(lines.size(), 4);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("UNREACHABLE"))) << lines.first().toStdString();
}
