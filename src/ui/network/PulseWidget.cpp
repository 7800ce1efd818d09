/*
 * Pings all pinned hosts together in one timed cycle and shows latency, history, loss and state as
 * a row per host. schedule() gives m_poller a new Run when hosts, interval, pause or active state
 * change. cycle() looks up the gateway if needed, pingAll() sends the pings, and when the last
 * answer is in, recordCycle() feeds the outage record, the model, the toasts and the bars file.
 * Board paints from the model through its owner. Callbacks share their Run by pointer, so answers
 * of an ended run are recognised and not recorded.
 */
#include "ui/network/PulseWidget.h"

#include "core/network/NetworkWidgetRules.h"
#include "core/network/Ping.h"
#include "core/network/PingSchedule.h"
#include "core/network/PulseBarsFile.h"
#include "core/shell/SessionContext.h"
#include "core/term/ShellSessions.h"
#include "core/widgetkit/WidgetValidation.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/ThemedPopup.h"
#include "ui/network/PulseSparkline.h"

#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

// One run of the loop: it stops counting when the loop restarts or stops, so a cycle cut short records
// nothing; the gateway is looked up at its start and retried before every tenth cycle while unknown.
struct PulseWidget::Run {
    bool live = true;
    QStringList hosts;
    double interval = PulseModel::defaultInterval;
    int wait = 2000;
    bool gatewayLooked = false;
    std::optional<QString> gateway;
    // Counts recorded cycles of this run and sets the rhythm of the gateway retries.
    int cycle = 0;
};

namespace {

constexpr int gap = 6;
const QString footerText = QStringLiteral("1 shared timer · pauses when hidden · drives the Signal Bars prompt");
const QString alertToast = QStringLiteral("toast");
const QString alertSound = QStringLiteral("sound");
const QString alertOff = QStringLiteral("off");

QString alertLabel(const QString& alert)
{
    if (alert == alertSound)
        return QStringLiteral("Alert: Sound");
    if (alert == alertOff)
        return QStringLiteral("Alert: Off");
    // An unknown value reads as Toast, in step with the item that restyle() ticks.
    return QStringLiteral("Alert: Toast");
}

QString nowText(const PulseModel::Track& t)
{
    if (!t.known())
        return QStringLiteral("…");
    // A known track without a current value means that the last ping got no answer. Below 10 ms
    // one decimal is kept: 4.26 reads "4.3 ms", 12.6 reads "13 ms".
    const auto now = t.now();
    if (!now)
        return QStringLiteral("timeout");
    if (*now < 10)
        return QString::asprintf("%.1f ms", *now);
    return QString::number(std::llround(*now)) + QStringLiteral(" ms");
}

// Header, column headings, the empty-list message and the rows, drawn in one pass.
class Board : public QWidget {
public:
    explicit Board(PulseWidget* owner) : QWidget(owner), m_owner(owner)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    double scale() const { return std::clamp(m_owner->context().widgetPanelScale, 1.0, 1.5); }
    static QFont label() { return ChromeStyle::mono(10, QFont::Bold); }
    static QFont small() { return ChromeStyle::mono(10); }
    static QFont heading() { return ChromeStyle::mono(9, QFont::Bold); }
    static QFont status() { return ChromeStyle::mono(9, QFont::Bold); }
    static QFont note() { return ChromeStyle::mono(9); }
    static QFont figure() { return ChromeStyle::mono(12, QFont::Bold); }
    // Stops growing at scale 1.2, that is at 14.4, before the panel scale reaches its limit of
    // 1.5.
    QFont hostFont() const { return ChromeStyle::mono(12 * std::min(scale(), 1.2), QFont::Bold); }

    int badgeHeight() const { return QFontMetrics(label()).height() + 4; }
    int rowHeight() const
    {
        const int text = QFontMetrics(hostFont()).height() + QFontMetrics(status()).height();
        const int spark = int(26 * std::min(scale(), 1.3));
        // The taller of the two text lines and the sparkline (26 to 33 pixels) decides. The 10 is
        // the 5 pixels above and below that row() takes off again.
        return std::max(text, spark) + 10;
    }
    int topHeight() const { return badgeHeight() + gap + QFontMetrics(heading()).height(); }
    int moreHeight() const { return QFontMetrics(note()).height(); }
    int heightNeeded(int width) const
    {
        const QStringList hosts = m_owner->hosts();
        int h = topHeight();
        if (hosts.isEmpty())
            h += gap + messageHeight(width);
        // Each row brings the gap above it, just as paintEvent() moves down, so 3 hosts add 3 gaps
        // and 3 rows.
        for (qsizetype i = 0; i < hosts.size(); ++i)
            h += gap + rowHeight();
        return h;
    }
    // The header, the headings and the rows of the hosts that are down (one row at least), with the
    // line that counts the rows left out: an outage is never behind "+N more".
    int leastHeight(int width) const
    {
        const QStringList hosts = m_owner->hosts();
        const auto down = std::count_if(hosts.begin(), hosts.end(),
                                        [this](const QString& host) { return m_owner->model().track(host).down; });
        const qsizetype rows = std::max<qsizetype>(1, down);
        // When the least rows are all the rows, no counting line is needed. With 5 hosts and 2
        // down the result is two rows and the line; with 5 down, or a single host, it is the full
        // height. An empty list also comes here and gets the height of its message.
        if (rows >= hosts.size())
            return heightNeeded(width);
        return topHeight() + int(rows) * (gap + rowHeight()) + gap + moreHeight();
    }
    // One host row and the line counting the others, then a row more at each step, then every row.
    QList<int> rowSteps(int width) const
    {
        const auto hosts = int(m_owner->hosts().size());
        QList<int> out;
        // Three hosts give one row with the counting line, two rows with it, and three rows
        // without it. No hosts give no steps.
        for (int rows = 1; rows < hosts; ++rows)
            out << topHeight() + rows * (gap + rowHeight()) + gap + moreHeight();
        if (hosts > 0)
            out << heightNeeded(width);
        return out;
    }
    // The hosts whose rows fit the board's height: all of them in list order, else the hosts that are
    // down first, so a short slot never hides an outage.
    QStringList shownHosts() const
    {
        const QStringList hosts = m_owner->hosts();
        const int room = height() - topHeight();
        if (room >= qsizetype(hosts.size()) * (gap + rowHeight()))
            return hosts;
        const int fit = std::max(1, (room - gap - moreHeight()) / (gap + rowHeight()));
        QStringList ordered;
        for (const QString& host : hosts)
            if (m_owner->model().track(host).down)
                ordered << host;
        for (const QString& host : hosts)
            if (!ordered.contains(host))
                ordered << host;
        return ordered.mid(0, fit);
    }
    static QString emptyMessage()
    {
        return QStringLiteral("No hosts. Click ⚙ and pin up to 8 (e.g. gateway, 1.1.1.1).");
    }
    int messageHeight(int width) const
    {
        // Measures with the font and word wrap that paintEvent() uses, so the height matches what
        // is drawn. The width is kept at 1 or more while the board has none.
        return QFontMetrics(ChromeStyle::mono(11))
            .boundingRect(QRect(0, 0, std::max(1, width), 1000), Qt::TextWordWrap, emptyMessage())
            .height();
    }

    // Shorter than its rows, the board drops the rows that matter least and says so.
    int laidWidth() const { return width() > 0 ? width() : 300; }
    QSize sizeHint() const override { return {300, heightNeeded(laidWidth())}; }
    QSize minimumSizeHint() const override { return {0, leastHeight(laidWidth())}; }

protected:
    // Paints from top to bottom with y as the running position. The steps must add up to what
    // topHeight() and heightNeeded() compute, or the last rows fall outside the board.
    void paintEvent(QPaintEvent*) override
    {
        const CyberTheme& theme = m_owner->theme();
        const PulseModel& model = m_owner->model();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int w = width();
        int y = 0;

        // Header: the badges, then the schedule at the right.
        const int bh = badgeHeight();
        int x = 0;
        // badge() returns the width it used, which places the second badge right after the first.
        x += badge(p, x, y, QStringLiteral("● %1 UP").arg(model.upCount()), theme.okColor()) + gap;
        const int down = model.downCount();
        badge(p, x, y, QStringLiteral("● %1 DOWN").arg(down),
              down > 0 ? theme.alertColor() : CyberTheme::color(theme.fg, 0.4));
        p.setFont(small());
        if (m_owner->isPaused()) {
            p.setPen(theme.alertColor());
            p.drawText(QRect(0, y, w, bh), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("PAUSED"));
        } else {
            p.setPen(CyberTheme::color(theme.fg, 0.55));
            p.drawText(QRect(0, y, w, bh), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("every ") + WidgetValidation::fmt(m_owner->interval()) + QStringLiteral(" s"));
        }
        y += bh + gap;

        // Column headings.
        const Columns c = columns(w, 6);
        const int hh = QFontMetrics(heading()).height();
        p.setFont(heading());
        p.setPen(CyberTheme::color(theme.fg, 0.5));
        p.drawText(QRect(c.host, y, c.hostWidth, hh), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("HOST"));
        p.drawText(QRect(c.spark, y, c.sparkWidth, hh), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LAST 60"));
        p.drawText(QRect(c.now, y, 58, hh), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("NOW"));
        p.drawText(QRect(c.loss, y, 38, hh), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("LOSS"));
        y += hh;

        const QStringList hosts = m_owner->hosts();
        if (hosts.isEmpty()) {
            y += gap;
            p.setFont(ChromeStyle::mono(11));
            p.setPen(theme.alertColor());
            p.drawText(QRect(0, y, w, messageHeight(w)), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                       emptyMessage());
        }
        const QStringList shown = shownHosts();
        for (const QString& host : shown) {
            y += gap;
            // Takes the owner's track() rather than the model's, because that one also carries the
            // start of the silence from the outage record.
            row(p, QRect(0, y, w, rowHeight()), host, m_owner->track(host));
            y += rowHeight();
        }
        // Also false for an empty list, so the message above is never followed by a count.
        if (shown.size() < hosts.size()) {
            y += gap;
            p.setFont(note());
            p.setPen(CyberTheme::color(theme.fg, 0.55));
            p.drawText(QRect(0, y, w, moreHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("+%1 more").arg(hosts.size() - shown.size()));
        }
    }

private:
    // Left edges and widths in pixels. The last two columns have fixed widths, 58 for the current
    // time and 38 for the loss.
    struct Columns {
        int host, hostWidth, spark, sparkWidth, now, loss;
    };
    static inline const QString downWord = QStringLiteral("UNREACHABLE");
    static inline const QString dot = QStringLiteral(" · ");
    // How long a host that is down has been silent: the figure and its unit.
    QString downFigure(const PulseModel::Track& t) const
    {
        // Computed afresh at each call, from the same clock that stamps the cycles.
        return QStringLiteral("%1 s").arg(t.downSeconds(PulseWidget::clockSeconds(), m_owner->interval()));
    }
    // A row's state under its host.
    QString statusLine(const PulseModel::Track& t) const
    {
        if (!t.known())
            return QStringLiteral("…");
        if (t.down)
            return downWord + dot + downFigure(t);
        return QStringLiteral("UP");
    }

public:
    // The state line as a row of `width` draws it. Too long for the column, a down host's line gives up
    // its word before its figure: the figure and its unit are never cut.
    QString shownStatus(const PulseModel::Track& t, int width) const
    {
        const QFontMetrics metrics(status());
        const int room = columns(width, 6).hostWidth;
        const QString line = statusLine(t);
        const QString elided = metrics.elidedText(line, Qt::ElideRight, room);
        if (!t.down || elided == line)
            return elided;
        const QString tail = dot + downFigure(t);
        const QString word = metrics.elidedText(downWord, Qt::ElideRight, room - metrics.horizontalAdvance(tail));
        // A single character would be nothing but the ellipsis, so at least one letter must be
        // left in front of it; otherwise the figure stands alone.
        if (word.size() > 1)
            return word + tail;
        return downFigure(t);
    }

private:
    int widestStatus() const
    {
        const QFontMetrics metrics(status());
        int widest = 0;
        // Goes through all hosts, not just the shown ones, so the headings and each row arrive at
        // the same columns.
        for (const QString& host : m_owner->hosts())
            widest = std::max(widest, metrics.horizontalAdvance(statusLine(m_owner->track(host))));
        return widest;
    }

    // Fixed columns at the right, the host takes what is left; in a narrow panel the sparkline gives up
    // width before a host's state is cut.
    Columns columns(int width, int pad) const
    {
        Columns c{};
        constexpr int narrowestSpark = 24;
        const int room = width - 2 * pad - 38 - 58 - 3 * gap;
        const int sparkWidth =
            std::clamp(room - widestStatus(), std::min(narrowestSpark, int(92 * scale())), int(92 * scale()));
        // Placed from the right edge inwards. For a width of 400 the loss starts at 356, the
        // current time at 292 and the sparkline at 194, which leaves the host 182 pixels from 6
        // on.
        c.loss = width - pad - 38;
        c.now = c.loss - gap - 58;
        c.spark = c.now - gap - sparkWidth;
        c.sparkWidth = sparkWidth;
        c.host = pad;
        // In a very narrow panel the fixed columns can pass the left edge; the host width then
        // stays at 0 instead of turning negative.
        c.hostWidth = std::max(0, c.spark - gap - pad);
        return c;
    }

    int badge(QPainter& p, int x, int y, const QString& text, const QColor& color) const
    {
        const QFontMetrics m(label());
        // Six pixels of padding on each side of the text.
        const int w = m.horizontalAdvance(text) + 12;
        const QRectF box(x + 0.5, y + 0.5, w - 1, badgeHeight() - 1);
        p.setPen(QPen(color, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 4, 4);
        p.setFont(label());
        p.drawText(QRect(x, y, w, badgeHeight()), Qt::AlignCenter, text);
        return w;
    }

    void row(QPainter& p, const QRect& r, const QString& host, const PulseModel::Track& t) const
    {
        const CyberTheme& theme = m_owner->theme();
        // One colour for the state, shared by the dot, the line under the host and the current
        // time.
        const QColor state = !t.known() ? CyberTheme::color(theme.fg, 0.5)
                             : t.down   ? theme.alertColor()
                                        : theme.okColor();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(shape, t.down ? CyberTheme::color(theme.alert, 0.12) : CyberTheme::color(theme.fg, 0.04));
        p.setPen(QPen(t.down ? CyberTheme::color(theme.alert, 0.8) : theme.lineColor(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);

        // The positions count from the left edge of the widget and are used without a shift, which
        // is right because paintEvent() passes rows that start at x = 0.
        const Columns c = columns(r.width(), 6);
        const QRect in = r.adjusted(0, 5, 0, -5);
        const int top = in.top();
        const int hostH = QFontMetrics(hostFont()).height();
        const int statusH = QFontMetrics(status()).height();

        // Host: dot, name, and the state under them.
        p.setPen(Qt::NoPen);
        p.setBrush(state);
        p.drawEllipse(QRectF(c.host, top + (hostH - 7) / 2.0, 7, 7));
        p.setBrush(Qt::NoBrush);
        p.setFont(hostFont());
        p.setPen(theme.fgColor());
        // The name starts 4 pixels after the 7-pixel dot and loses that much of the column; the
        // state line below has the full width.
        const int nameX = c.host + 7 + 4;
        const int nameW = std::max(0, c.host + c.hostWidth - nameX);
        p.drawText(QRect(nameX, top, nameW, hostH), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(hostFont()).elidedText(host, Qt::ElideMiddle, nameW));
        p.setFont(status());
        p.setPen(state);
        // Even a figure wider than the column is drawn whole.
        p.drawText(QRect(c.host, top + hostH, c.hostWidth, statusH),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, shownStatus(t, r.width()));

        // The sparkline, centred in the row.
        const int sparkH = int(26 * std::min(scale(), 1.3));
        // Samples without a value become the miss bars. The whole line takes the alert colour
        // while the host is down, including replies from before.
        PulseSparkline::paint(p, QRectF(c.spark, in.center().y() - sparkH / 2.0, c.sparkWidth, sparkH), t.samples,
                              t.down ? theme.alertColor() : theme.okColor(), theme.alertColor());

        // Now and average.
        const int figH = QFontMetrics(figure()).height();
        p.setFont(figure());
        p.setPen(state);
        p.drawText(QRect(c.now, top, 58, figH), Qt::AlignRight | Qt::AlignVCenter, nowText(t));
        const auto avg = t.average();
        p.setFont(note());
        p.setPen(CyberTheme::color(theme.fg, 0.5));
        // The average may need more than 58 pixels, so its box reaches 20 further left; the right
        // edge stays the same, as -20 + 78 = 58.
        p.drawText(QRect(c.now - 20, top + figH, 78, statusH), Qt::AlignRight | Qt::AlignVCenter,
                   avg ? QStringLiteral("avg %1 ms").arg(std::llround(*avg)) : QStringLiteral("avg —"));

        // Loss.
        QColor lossColor = CyberTheme::color(theme.fg, 0.5);
        if (t.known())
            lossColor = t.down ? theme.alertColor() : t.lossPercent() == 0 ? theme.okColor() : theme.secondaryColor();
        p.setFont(figure());
        p.setPen(lossColor);
        p.drawText(QRect(c.loss, top, 38, figH), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(t.lossPercent()) + u'%');
    }

    PulseWidget* m_owner;
};

class Footer : public QWidget {
public:
    explicit Footer(PulseWidget* owner) : QWidget(owner), m_owner(owner)
    {
        setFixedHeight(QFontMetrics(ChromeStyle::mono(9)).height());
        // Ignoring the width keeps the long text from widening the panel; paintEvent() shortens it
        // to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(ChromeStyle::mono(9));
        p.setPen(CyberTheme::color(m_owner->theme().fg, 0.45));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(footerText, Qt::ElideRight, width()));
    }

private:
    PulseWidget* m_owner;
};

OutlineButton* menuButton(QWidget* parent, QMenu* menu, const QString& tip)
{
    // Title and colour stay empty here; restyle() fills in both at the end of the constructor.
    auto* button = new OutlineButton(QString(), QString(), QColor());
    button->setParent(parent);
    button->setFont(ChromeStyle::mono(10, QFont::DemiBold));
    button->setToolTip(tip);
    button->setMenu(menu);
    return button;
}

} // namespace

// Builds the board, the three controls and the footer. The menu items write to the config and
// change nothing here themselves; the new value arrives through contextChanged() and schedule().
// Pausing is different: it is kept in m_paused and not in the config.
PulseWidget::PulseWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_poller(this), m_board(new Board(this)),
      m_pause(new OutlineButton(QStringLiteral("Pause"), QString(), theme.primaryColor(),
                                [this] { setPaused(!m_paused); })),
      m_intervalMenu(new QMenu(this)), m_alertMenu(new QMenu(this)), m_footer(new Footer(this))
{
    // Takes the interval from the start of one cycle to the start of the next, not from its end.
    m_poller.setFromStart(true);
    m_pause->setParent(this);
    m_pause->setFont(ChromeStyle::mono(10, QFont::DemiBold));
    m_intervalButton =
        menuButton(this, m_intervalMenu, QStringLiteral("How often every pinned host is pinged (min 0.5 s)"));
    m_alertButton = menuButton(this, m_alertMenu, QStringLiteral("What happens when a host goes DOWN or comes back"));

    auto* intervals = new QActionGroup(m_intervalMenu);
    for (const double preset : PingSchedule::presets) {
        QAction* item = m_intervalMenu->addAction(WidgetValidation::fmt(preset) + QStringLiteral(" s"));
        item->setCheckable(true);
        item->setData(preset);
        intervals->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, preset] { context().widgetSetConfig(PingSchedule::key, WidgetValidation::fmt(preset)); });
    }
    auto* alerts = new QActionGroup(m_alertMenu);
    const std::pair<QString, QString> alertItems[]{{QStringLiteral("Toast"), alertToast},
                                                   {QStringLiteral("Toast + Sound"), alertSound},
                                                   {QStringLiteral("Off"), alertOff}};
    for (const auto& [title, v] : alertItems) {
        QAction* item = m_alertMenu->addAction(title);
        item->setCheckable(true);
        item->setData(v);
        alerts->addAction(item);
        // C++17 does not let a lambda capture a structured binding by name, so v is copied into a
        // capture of its own.
        connect(item, &QAction::triggered, this, [this, v = v] { context().widgetSetConfig(PulseModel::alertKey, v); });
    }

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(gap);
    controls->addWidget(m_pause);
    controls->addWidget(m_intervalButton);
    controls->addWidget(m_alertButton);
    controls->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    column->addWidget(m_board);
    column->addStretch(1);
    column->addLayout(controls);
    column->addWidget(m_footer);

    // Has to come after both menu buttons are made, since restyle() sets their titles and colours.
    restyle();
    schedule();
}

// Both services know this widget by its address, so it gives up the bars and its watched hosts
// while that address is still valid.
PulseWidget::~PulseWidget()
{
    releaseBars();
    watchHosts({});
}

void PulseWidget::watchHosts(const QStringList& hosts)
{
    PulseOutages* outages = context().services.pulseOutages;
    // When the context brings another outage service, the old one must forget this widget before
    // the new one is told. Without a service nothing is watched and track() falls back on the
    // model alone.
    if (m_outages && m_outages != outages)
        m_outages->forget(this);
    m_outages = outages;
    if (m_outages)
        m_outages->watch(this, hosts);
}

PulseModel::Track PulseWidget::track(const QString& host) const
{
    PulseModel::Track t = m_model.track(host);
    // The recorded start of the silence replaces the model's own, but just for a host that is down
    // here; otherwise an old outage could mark a host that answers.
    if (const auto since = m_outages ? m_outages->silentSince(host) : std::nullopt; since && t.down)
        t.silentSince = since;
    return t;
}

void PulseWidget::releaseBars()
{
    // The widget passes itself as the holder, so it gives up its own claim on the file.
    if (PulseBarsFile::Writer* writer = context().services.pulseBars)
        writer->release(PulseBarsFile::url(), this);
}

QStringList PulseWidget::hosts(const WidgetConfig& config)
{
    return PulseModel::parseHosts(value(config, PulseModel::hostsKey, PulseModel::defaultHosts));
}

double PulseWidget::interval(const WidgetConfig& config)
{
    const auto raw = config.constFind(PingSchedule::key);
    // A missing entry takes the default of PulseModel and does not reach PingSchedule at all.
    if (raw == config.constEnd())
        return PulseModel::defaultInterval;
    return PingSchedule::interval(*raw);
}

// Replaces the whole model without a ping. The geometry is renewed as well, because the least
// height depends on how many hosts are down.
void PulseWidget::present(const PulseModel& model)
{
    m_model = model;
    m_board->updateGeometry();
    m_board->update();
}

void PulseWidget::setPaused(bool paused)
{
    m_paused = paused;
    // The pause flag is part of the identity, so schedule() sees the change and replaces the run.
    schedule();
}

void PulseWidget::themeChanged()
{
    restyle();
    update();
}

void PulseWidget::restyle()
{
    const double seconds = interval();
    const QString alert = value(context().widgetConfig, PulseModel::alertKey, alertToast);
    m_pause->setTitle(m_paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m_pause->setColor(theme().primaryColor());
    m_intervalButton->setColor(theme().secondaryColor());
    m_intervalButton->setTitle(QStringLiteral("Interval: ") + WidgetValidation::fmt(seconds) + u's');
    m_alertButton->setColor(theme().secondaryColor());
    m_alertButton->setTitle(alertLabel(alert));
    // Exact comparison: an interval that is no preset leaves the menu without a tick.
    for (QAction* item : m_intervalMenu->actions())
        item->setChecked(item->data().toDouble() == seconds);
    // Unknown values count as Toast, so one item of the alert menu is ticked whatever the config
    // holds.
    const QString marked = alert == alertSound || alert == alertOff ? alert : alertToast;
    for (QAction* item : m_alertMenu->actions())
        item->setChecked(item->data().toString() == marked);
    ThemedPopup::style(m_intervalMenu, theme());
    ThemedPopup::style(m_alertMenu, theme());
    m_board->updateGeometry();
    m_board->update();
    m_footer->update();
}

// Brings title, model and loop in line with config, context and pause flag. It can be called at
// any time: with nothing changed it redraws and leaves the running loop alone.
void PulseWidget::schedule()
{
    restyle();
    const QStringList list = hosts();
    const double seconds = interval();
    const bool active = context().widgetsActive;
    // The model forgets hosts no longer listed at once, not at the next cycle.
    m_model.setHosts(list);
    watchHosts(list);
    // An active, unpaused widget with hosts a and b gives "true|false|a,b|" and the interval. The
    // alert and bars settings are left out on purpose of the restart: recordCycle() reads them
    // each time.
    const QString identity = (active ? QStringLiteral("true|") : QStringLiteral("false|")) +
                             (m_paused ? QStringLiteral("true|") : QStringLiteral("false|")) + list.join(u',') + u'|' +
                             WidgetValidation::fmt(seconds);
    if (identity == m_identity)
        return;
    m_identity = identity;
    // Pings in flight hold the old run; clearing the flag keeps their answers out of the model,
    // which already has the new hosts.
    if (m_run)
        m_run->live = false;
    // Made even when the loop is not to run, so m_run matches the identity just stored.
    auto run = std::make_shared<Run>();
    run->hosts = list;
    run->interval = seconds;
    run->wait = PingSchedule::waitMs(seconds);
    m_run = run;
    const bool runs = active && !m_paused && !list.isEmpty();
    if (!runs)
        releaseBars(); // a stopped widget no longer counts
    // The closure keeps its run, so a cycle works on the hosts and wait it was scheduled with.
    m_poller.poll(seconds, runs, identity, [this, run](Poller::Done done) { cycle(run, done); });
}

// Starts one cycle, with a gateway lookup before the pings when one is due. Each path has to end
// in done(), directly or through pingAll().
void PulseWidget::cycle(const std::shared_ptr<Run>& run, Poller::Done done)
{
    if (!run->live) {
        done();
        return;
    }
    // Repeated here because present() can have put another model in place since schedule() ran.
    m_model.setHosts(run->hosts);
    const bool wantsGateway = run->hosts.contains(PulseModel::gatewayWord);
    // The first cycle looks the gateway up. If none was found, it tries again when the count is 9,
    // 19, 29 and so on; the count moves with recorded cycles. A gateway once found is kept until
    // the run ends.
    const bool lookUp = wantsGateway && !run->gateway && (!run->gatewayLooked || run->cycle % 10 == 9);
    if (!lookUp) {
        pingAll(run, done);
        return;
    }
    Ping::gateway(this, [this, run, done](std::optional<QString> address) {
        run->gatewayLooked = true;
        run->gateway = address;
        pingAll(run, done);
    });
}

// Sends one ping per host and gathers the answers until the last is in, so the slowest host sets
// the end of the cycle. The host list must not be empty, or done() would never be called;
// schedule() sees to that by not running the loop without hosts.
void PulseWidget::pingAll(const std::shared_ptr<Run>& run, Poller::Done done)
{
    struct Cycle {
        PulseModel::Results results;
        qsizetype outstanding = 0;
        double sentAt = 0;
    };
    auto state = std::make_shared<Cycle>();
    // Set to the full number before the first ping goes out, so an early answer cannot bring it to
    // zero too soon. With 3 hosts the first two answers leave 2 and 1 and return; the third
    // finishes the cycle.
    state->outstanding = run->hosts.size();
    // One time for the whole cycle, taken before the pings, so waiting for answers does not shift
    // it.
    state->sentAt = clockSeconds();
    for (const QString& host : run->hosts) {
        const QString target = host == PulseModel::gatewayWord ? run->gateway.value_or(QString()) : host;
        Ping::once(target, run->wait, this, [this, run, state, host, done](std::optional<double> ms) {
            // Filed under the listed name and not the address, so the gateway keeps its row when
            // its address changes.
            state->results.insert(host, ms);
            if (--state->outstanding > 0)
                return;
            // A cycle whose run was replaced or whose loop has stopped is dropped whole, yet
            // done() below is still called.
            if (run->live && m_poller.isRunning()) {
                ++run->cycle;
                recordCycle(state->results, state->sentAt);
            }
            done();
        });
    }
}

double PulseWidget::clockSeconds()
{
    using Clock = std::chrono::steady_clock;
    // The steady clock does not jump when the system time is set. Its starting point is arbitrary,
    // so the values are good for differences and not as dates.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Takes in the results of one whole cycle: the outage record and the model first, then the alerts
// that follow from the model's transitions, then the bars file and the display.
void PulseWidget::recordCycle(const PulseModel::Results& results, std::optional<double> sentAt)
{
    const WidgetConfig& config = context().widgetConfig;
    const QString alert = value(config, PulseModel::alertKey, alertToast);
    const QString bars = value(config, PulseModel::barsKey, QStringLiteral("on"));
    // Without a sending time the cycle counts as sent now.
    const double sent = sentAt.value_or(clockSeconds());
    if (m_outages)
        m_outages->record(results, sent);
    const QList<PulseModel::Transition> transitions = m_model.record(results, interval(), sent);
    if (alert != alertOff) {
        const ShellSessions* shells = context().services.shells;
        // Toasts go to the focused session; with no shells or no focus they are left out, while
        // the beep below does not depend on a session.
        if (SessionContext* session = shells ? shells->focused() : nullptr)
            for (const PulseModel::Transition& t : transitions)
                session->showToast(PulseModel::toastText(t), PulseModel::toastSeconds(t));
        // One beep per cycle, however many hosts went down. A host that comes back gets a toast
        // but no sound.
        if (alert == alertSound && std::any_of(transitions.begin(), transitions.end(), [](const auto& t) {
                return t.kind == PulseModel::Transition::Kind::wentDown;
            }))
            QApplication::beep();
    }
    // Checked in each cycle, so switching the bars off takes effect at the next one. When the
    // model has no bars to give, nothing is written and the claim stays as it is.
    if (bars == QStringLiteral("off"))
        releaseBars();
    else if (const auto value = m_model.bars(); value && context().services.pulseBars)
        context().services.pulseBars->write(*value, PulseBarsFile::url(), PulseBarsFile::Clock::now(), this);
    ++m_cycles;
    // A host that went down or came back changes the least height, so a repaint alone would not
    // do.
    m_board->updateGeometry();
    m_board->update();
    // Comes last, so receivers find the model, the cycle count and the bars up to date.
    emit cycled();
}

QStringList PulseWidget::shownStatusLines() const
{
    const auto* board = static_cast<const Board*>(m_board);
    QStringList out;
    // Uses the same hosts, tracks and width as the painting, so the lines are those drawn on the
    // board, in the same order.
    for (const QString& host : board->shownHosts())
        out << board->shownStatus(track(host), board->width());
    return out;
}

QList<int> PulseWidget::rowSteps() const
{
    // m_board is created as a Board in the constructor and never replaced, which makes this cast
    // valid.
    const auto* board = static_cast<const Board*>(m_board);
    return partSteps(*board, board->rowSteps(board->laidWidth()));
}

WidgetKindRow PulseWidget::kindRow()
{
    return widgetKindRow<PulseWidget>({.id = "pulse",
                                       .title = "PULSE",
                                       .category = WidgetCategory::useful,
                                       .symbol = "waveform.path.ecg",
                                       .blurb = "Pinned hosts: live latency, loss, up/down"},
                                      NetworkWidgetRules::pulse());
}
