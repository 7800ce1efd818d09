/*
 * Pings each listed host in a Poller loop of its own and paints the latest answers as tiles.
 * schedule() compares hosts, interval and active state with the last identity and, on a change,
 * ends the old Run and starts one loop per host. pingHost() sends the probe, after a gateway
 * lookup shared through the Run, and store() puts the answer into m_results, which TileGrid reads
 * when it paints. Callbacks hold the Run by shared pointer, so a late one can still see that its
 * run is over.
 */
#include "ui/network/PingGridWidget.h"

#include "core/base/Csv.h"
#include "core/base/Uniq.h"
#include "core/network/NetworkWidgetRules.h"
#include "core/network/Ping.h"
#include "core/network/PingSchedule.h"
#include "core/network/PulseModel.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/ThemedPopup.h"
#include "ui/widgetkit/Poller.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

// What one run of the loops shares: whether it still counts, and the gateway it looked up once.
struct PingGridWidget::Run {
    // schedule() clears this before it drops the run; answers still on their way check it before
    // they store anything.
    bool live = true;
    bool gatewayLooked = false;
    // Empty before the lookup has ended and also after one that found nothing; gatewayLooked tells
    // the two apart.
    std::optional<QString> gateway;
    // Pings parked until the lookup answers. A list that already holds one also means that the
    // lookup is under way.
    QList<std::function<void()>> waitingForGateway;
};

namespace {

constexpr int spacing = 6;
constexpr int tilePad = 6;
constexpr int lineGap = 2;

// The tiles, in list order, in as many columns of at least 96 × scale as the width holds.
class TileGrid : public QWidget {
public:
    explicit TileGrid(PingGridWidget* owner) : QWidget(owner), m_owner(owner)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    // The host name keeps its size; the value below it grows with the panel scale.
    QFont hostFont() const { return ChromeStyle::mono(10); }
    QFont valueFont() const { return ChromeStyle::mono(13 * scale(), QFont::Bold); }
    // Clamped to 1 to 1.5, so the value font runs from 13 to 19.5 and the narrowest tile from 96
    // to 144.
    double scale() const { return std::clamp(m_owner->context().widgetPanelScale, 1.0, 1.5); }

    int columns(int width) const
    {
        const double min = 96 * scale();
        // The extra spacing makes up for the last column having no gap after it: at scale 1 a
        // width of 300 gives 306 / 102 = 3 columns, while 299 gives 2. Widths below one tile still
        // get a column, so callers can divide by the result.
        return std::max(1, int((width + spacing) / (min + spacing)));
    }
    int tileHeight() const
    {
        return tilePad * 2 + QFontMetrics(hostFont()).height() + lineGap + QFontMetrics(valueFont()).height();
    }
    int heightFor(int width, qsizetype count) const
    {
        const int cols = columns(width);
        // Rounds up: 7 tiles in 3 columns make (7 + 2) / 3 = 3 rows. No tiles make no rows and a
        // height of 0.
        const int rows = int((count + cols - 1) / cols);
        return rows ? rows * tileHeight() + (rows - 1) * spacing : 0;
    }

    // The grid wraps its tiles into rows; shorter than them, it keeps two rows whole and the last tile
    // counts the hosts left out.
    static constexpr int leastRows = 2;
    // While the width is 0 the hints are worked out for 300; otherwise columns() would fall back
    // to one column and ask for far too much height.
    int laidWidth() const { return width() > 0 ? width() : 300; }
    QSize sizeHint() const override { return {200, heightFor(laidWidth(), m_owner->hosts().size())}; }
    QSize minimumSizeHint() const override
    {
        const int cols = columns(laidWidth());
        // Asks for two full rows at most: with 3 columns, 10 hosts count as 6 tiles, while 2 hosts
        // still need just one row.
        return {0, heightFor(laidWidth(), std::min<qsizetype>(m_owner->hosts().size(), qsizetype(cols) * leastRows))};
    }
    // The least rows, then a row more at each step up to all of them.
    QList<int> rowSteps(int width) const
    {
        const int cols = columns(width);
        const auto rows = int((m_owner->hosts().size() + cols - 1) / cols);
        QList<int> out;
        // Ten hosts in 3 columns give the heights of 2, 3 and 4 rows. An empty list gives the
        // single height 0.
        for (int row = std::min(rows, leastRows); row <= rows; ++row)
            out << heightFor(width, qsizetype(row) * cols);
        return out;
    }
    // The hosts with a tile, and how many are left out: every host when the rows fit, else the hosts that
    // are down first and a last tile that counts the rest.
    std::pair<QStringList, qsizetype> shown() const
    {
        const QStringList hosts = m_owner->hosts();
        const int cols = columns(width());
        // Same trick as in columns(), with a spacing added for the last row. At least one row is
        // assumed, so room is never 0.
        const int rows = std::max(1, (height() + spacing) / (tileHeight() + spacing));
        const qsizetype room = qsizetype(rows) * cols;
        if (room >= hosts.size())
            return {hosts, 0};
        QStringList ordered;
        // A host counts as down when it has an entry without a value. One still waiting for its
        // first result has no entry and comes with the rest, in list order.
        for (const QString& host : hosts)
            if (const auto entry = m_owner->results().constFind(host);
                entry != m_owner->results().constEnd() && !entry->has_value())
                ordered << host;
        for (const QString& host : hosts)
            if (!ordered.contains(host))
                ordered << host;
        // One place goes to the counting tile: with room for 6 and 10 hosts, 5 are shown and 5 are
        // counted. With room for 1 no host is shown, just the count.
        return {ordered.mid(0, room - 1), hosts.size() - (room - 1)};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The tiles wrap to the width: its rows, and so its heights, follow it.
        if (event->oldSize().width() != width())
            updateGeometry();
    }
    void paintEvent(QPaintEvent*) override
    {
        const CyberTheme& theme = m_owner->theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto [hosts, left] = shown();
        const int cols = columns(width());
        // Kept as a fraction so that the columns fill the width exactly.
        const double w = (width() - spacing * (cols - 1)) / double(cols);
        const int h = tileHeight();
        const QFont hf = hostFont();
        const QFont vf = valueFont();
        const int hostHeight = QFontMetrics(hf).height();
        for (qsizetype i = 0; i < hosts.size(); ++i) {
            const QRectF tile((i % cols) * (w + spacing), (i / cols) * (h + spacing), w, h);
            const auto entry = m_owner->results().constFind(hosts[i]);
            // No entry means pending, an entry without a value means no reply, and an entry with a
            // value is the round-trip time.
            const bool pending = entry == m_owner->results().constEnd();
            const bool reply = !pending && entry->has_value();
            QPainterPath shape;
            // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps the
            // straight edges sharp.
            shape.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            if (!pending)
                p.fillPath(shape, CyberTheme::color(reply ? theme.ok : theme.alert, 0.12));
            p.setPen(QPen(pending ? theme.lineColor() : reply ? theme.okColor() : theme.alertColor(), 1));
            p.drawPath(shape);

            const QRectF inner = tile.adjusted(4, tilePad, -4, -tilePad);
            p.setFont(hf);
            p.setPen(theme.fgColor());
            p.drawText(QRectF(inner.left(), inner.top(), inner.width(), hostHeight), Qt::AlignCenter,
                       QFontMetrics(hf).elidedText(hosts[i], Qt::ElideMiddle, int(inner.width())));
            QString value;
            QColor color;
            if (pending) {
                value = QStringLiteral("…");
                color = CyberTheme::color(theme.fg, 0.5);
            } else if (reply) {
                // The first star gives the optional behind the map iterator, the second its
                // milliseconds.
                value = QString::asprintf("%.1f ms", **entry);
                color = theme.okColor();
            } else {
                value = QStringLiteral("DOWN");
                color = theme.alertColor();
            }
            p.setFont(vf);
            p.setPen(color);
            p.drawText(QRectF(inner.left(), inner.top() + hostHeight + lineGap, inner.width(),
                              inner.bottom() - inner.top() - hostHeight - lineGap),
                       Qt::AlignCenter, value);
        }
        if (left > 0) {
            // The count takes the index after the last shown host, the place that shown() kept
            // free.
            const qsizetype i = hosts.size();
            const QRectF tile((i % cols) * (w + spacing), (i / cols) * (h + spacing), w, h);
            QPainterPath shape;
            shape.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p.setPen(QPen(theme.lineColor(), 1));
            p.drawPath(shape);
            p.setFont(vf);
            p.setPen(CyberTheme::color(theme.fg, 0.6));
            p.drawText(tile, Qt::AlignCenter, QStringLiteral("+%1").arg(left));
        }
    }

private:
    PingGridWidget* m_owner;
};

} // namespace

// Builds the interval button with its preset menu above the tile grid. A preset writes the config
// and nothing else; the new interval takes effect when contextChanged() runs schedule().
PingGridWidget::PingGridWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_intervalButton(new OutlineButton(QString(), QString(), theme.secondaryColor())),
      m_intervalMenu(new QMenu(this)), m_grid(new TileGrid(this))
{
    m_intervalButton->setParent(this);
    m_intervalButton->setFont(ChromeStyle::mono(11, QFont::Medium));
    m_intervalButton->setToolTip(QStringLiteral("How often each host is pinged (min 0.5 s)"));
    m_intervalButton->setMenu(m_intervalMenu);
    m_intervalMenu->setTitle(QStringLiteral("Ping interval"));
    auto* group = new QActionGroup(m_intervalMenu);
    for (const double preset : PingSchedule::presets) {
        QAction* item = m_intervalMenu->addAction(PingSchedule::store(preset) + u's');
        item->setCheckable(true);
        item->setData(preset);
        group->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, preset] { context().widgetSetConfig(PingSchedule::key, PingSchedule::store(preset)); });
    }

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_intervalButton);
    header->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addLayout(header);
    column->addWidget(m_grid);
    column->addStretch(1);

    restyle();
    schedule();
}

QStringList PingGridWidget::hosts(const WidgetConfig& config)
{
    return uniq(csv(value(config, PulseModel::hostsKey, PulseModel::defaultHosts)));
}

double PingGridWidget::interval(const WidgetConfig& config)
{
    const auto raw = config.constFind(PingSchedule::key);
    // A missing key is passed on as nullopt, so PingSchedule decides on the default.
    return PingSchedule::interval(raw == config.constEnd() ? std::nullopt : std::optional<QString>(*raw));
}

void PingGridWidget::store(const QString& host, std::optional<double> ms)
{
    m_results.insert(host, ms);
    m_grid->update();
    // Emitted after the insert, so a receiver that reads results() finds the new value.
    emit resultStored(host);
}

qsizetype PingGridWidget::runningLoops() const
{
    return std::count_if(m_loops.begin(), m_loops.end(), [](const Poller* loop) { return loop->isRunning(); });
}

void PingGridWidget::themeChanged()
{
    restyle();
    update();
}

void PingGridWidget::restyle()
{
    const double seconds = interval();
    m_intervalButton->setColor(theme().secondaryColor());
    m_intervalButton->setTitle(PingSchedule::label(seconds));
    // The values are compared exactly, so an interval that matches no preset leaves the whole menu
    // unticked.
    for (QAction* item : m_intervalMenu->actions())
        item->setChecked(item->data().toDouble() == seconds);
    ThemedPopup::style(m_intervalMenu, theme());
    // Host count and panel scale both change the height the grid asks for.
    m_grid->updateGeometry();
    m_grid->update();
}

void PingGridWidget::schedule()
{
    restyle();
    const QStringList list = hosts();
    const double seconds = interval();
    const bool active = context().widgetsActive;
    // Two active hosts a and b give "true|a,b|" followed by the interval. Whatever must restart
    // the loops has to be part of this string.
    const QString identity = (active ? QStringLiteral("true|") : QStringLiteral("false|")) + list.join(u',') + u'|' +
                             PingSchedule::store(seconds);
    // An equal identity is not enough: loops must also exist exactly when the widget is active and
    // has hosts. Returning here leaves running loops undisturbed when, say, the scale changes.
    if (identity == m_identity && !m_loops.isEmpty() == (active && !list.isEmpty()))
        return;
    m_identity = identity;
    // Marked dead before the loops go, because pings already sent still hold this run and may
    // answer later.
    if (m_run)
        m_run->live = false;
    qDeleteAll(m_loops);
    m_loops.clear();
    m_run.reset();
    if (!active || list.isEmpty())
        return;
    // A fresh Run forgets the gateway, so each restart looks it up again.
    m_run = std::make_shared<Run>();
    const auto run = m_run;
    for (const QString& host : list) {
        auto* loop = new Poller(this);
        loop->setFromStart(true);
        m_loops.append(loop);
        loop->poll(seconds, true, host, [this, run, host](Poller::Done done) { pingHost(run, host, done); });
    }
}

// Sends one ping for one loop. A plain host goes out at once; the gateway word goes out at once
// when the lookup has ended and otherwise waits for it.
void PingGridWidget::pingHost(const std::shared_ptr<Run>& run, const QString& host, std::function<void()> done)
{
    const int wait = PingSchedule::waitMs(interval());
    const auto ping = [this, run, host, wait, done](const QString& target) {
        Ping::once(target, wait, this, [this, run, host, done](std::optional<double> ms) {
            // A restarted or stopped run's answer is dropped; the tile keeps its last result.
            if (run->live)
                store(host, ms);
            // Reached for dropped answers too, so the poll that began this ping is reported
            // finished either way.
            done();
        });
    };
    if (host != PulseModel::gatewayWord) {
        ping(host);
        return;
    }
    if (run->gatewayLooked) {
        ping(run->gateway.value_or(QString()));
        return;
    }
    // The closure reads run->gateway when it is called, not now, so it sees what the lookup found.
    run->waitingForGateway.append([run, ping] { ping(run->gateway.value_or(QString())); });
    // The first one to wait starts the lookup; later ones just join the list.
    if (run->waitingForGateway.size() > 1)
        return;
    Ping::gateway(this, [run](std::optional<QString> address) {
        run->gatewayLooked = true;
        run->gateway = address;
        // The list is emptied before its entries run, so none of them can change it during the
        // loop. The entries also hold the Run that holds them, and emptying it ends that circle of
        // references.
        const auto waiting = std::exchange(run->waitingForGateway, {});
        for (const auto& next : waiting)
            next();
    });
}

QList<int> PingGridWidget::rowSteps() const
{
    // The cast holds because the constructor makes m_grid a TileGrid and nothing replaces it.
    const auto* grid = static_cast<const TileGrid*>(m_grid);
    return partSteps(*grid, grid->rowSteps(grid->laidWidth()));
}

WidgetKindRow PingGridWidget::kindRow()
{
    return widgetKindRow<PingGridWidget>({.id = "ping",
                                          .title = "PING GRID",
                                          .category = WidgetCategory::useful,
                                          .symbol = "square.grid.3x3.fill",
                                          .blurb = "Ping hosts: green/red tiles + RTT"},
                                         NetworkWidgetRules::ping());
}
