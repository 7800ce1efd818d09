/*
 * Lists network devices, each with a dot for up, down or unknown, from one of two sources. Each
 * poll tries to load the project named in the widget's setting; its devices are pinged one by one,
 * and without a project the system's ARP table is read instead. Both ways end in publish(), which
 * replaces the title and rows, redraws and finishes the poll. For each row, fit() shares the width
 * among name, address and detail, and MapLine paints the result.
 */
#include "ui/system/NetworkMapWidget.h"

#include "core/base/Run.h"
#include "core/network/Ping.h"
#include "core/network/SSH.h"
#include "core/system/SystemWidgetRules.h"
#include "core/widgetkit/WidgetConfig.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/RowList.h"

#include <QFile>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One device: the dot, the name, then the address and the detail at the right.
class MapLine : public QWidget {
public:
    static constexpr int dot = 7;
    static constexpr int gap = 6;
    static constexpr int detailWidth = 110;

    MapLine(const MapRow& row, const CyberTheme& theme, QWidget* parent) : QWidget(parent), m_row(row), m_theme(theme)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(WidgetFonts::mono()).height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int h = height();
        // An unset state is dim, not red: a device that was never pinged is unknown rather than
        // down.
        const QColor dotColor =
            !m_row.up ? CyberTheme::color(m_theme.fg, 0.3) : (*m_row.up ? m_theme.okColor() : m_theme.alertColor());
        p.setPen(Qt::NoPen);
        p.setBrush(dotColor);
        p.drawEllipse(QRectF(0, (h - dot) / 2.0, dot, dot));

        const NetworkMapWidget::Fitted shown = NetworkMapWidget::fit(m_row, width());
        const QFontMetrics monoMetrics(WidgetFonts::mono());
        const QFontMetrics smallMetrics(WidgetFonts::small());
        // The parts are laid out from the right edge inwards. In a row 300 wide, a detail of 60
        // leaves the address ending at 300 - 60 - 6 = 234. fit() counts the same gaps, so a change
        // here must be made there too or the texts overlap.
        int right = width();
        if (!shown.detail.isEmpty()) {
            const int w = smallMetrics.horizontalAdvance(shown.detail);
            p.setFont(WidgetFonts::small());
            p.setPen(CyberTheme::color(m_theme.fg, 0.5));
            p.drawText(QRect(right - w, 0, w, h), Qt::AlignVCenter | Qt::AlignRight, shown.detail);
            right -= w + gap;
        }
        p.setFont(WidgetFonts::mono());
        if (!shown.ip.isEmpty()) {
            const int w = monoMetrics.horizontalAdvance(shown.ip);
            p.setPen(m_theme.primaryColor());
            p.drawText(QRect(right - w, 0, w, h), Qt::AlignVCenter | Qt::AlignRight, shown.ip);
            right -= w + gap;
        }
        const int x = dot + gap;
        p.setPen(m_theme.fgColor());
        p.drawText(QRect(x, 0, std::max(0, right - x), h), Qt::AlignVCenter | Qt::AlignLeft, shown.name);
    }

private:
    MapRow m_row;
    CyberTheme m_theme;
};

} // namespace

NetworkMapWidget::Fitted NetworkMapWidget::fit(const MapRow& row, int width)
{
    constexpr int dot = MapLine::dot;
    constexpr int gap = MapLine::gap;
    const QFontMetrics monoMetrics(WidgetFonts::mono());
    const QFontMetrics smallMetrics(WidgetFonts::small());
    // At width 313 the room is 300. If ten Ms take 80, a name of 150 keeps max(100, 80) = 100 and
    // 200 is left. An address of 90 takes 96 with its gap, so the detail may use min(110, 98) =
    // 98.
    const int room = std::max(0, width - dot - gap);
    // The name keeps its own width up to a third of the row (ten characters at least); the detail gives
    // way first, then the address, which loses its middle.
    const int nameKeeps = std::min(monoMetrics.horizontalAdvance(row.name),
                                   std::max(room / 3, monoMetrics.horizontalAdvance(QString(10, u'M'))));
    int left = room - nameKeeps;
    Fitted out;
    if (!row.ip.isEmpty() && left > gap) {
        out.ip = monoMetrics.elidedText(row.ip, Qt::ElideMiddle, left - gap);
        left -= monoMetrics.horizontalAdvance(out.ip) + gap;
    }
    if (!row.detail.isEmpty() && left > gap) {
        out.detail = smallMetrics.elidedText(row.detail, Qt::ElideRight, std::min(MapLine::detailWidth, left - gap));
        // A detail cut down to a bare ellipsis tells nothing, so it is dropped and its space goes
        // to the name.
        if (out.detail == QStringLiteral("…"))
            out.detail.clear();
    }
    // The texts are measured again as shortened, and the name gets all they left over. With an
    // address of 90 and a detail of 60, that is 300 - 96 - 66 = 138, more than the 100 it was
    // promised.
    int used = 0;
    if (!out.ip.isEmpty())
        used += monoMetrics.horizontalAdvance(out.ip) + gap;
    if (!out.detail.isEmpty())
        used += smallMetrics.horizontalAdvance(out.detail) + gap;
    out.name = monoMetrics.elidedText(row.name, Qt::ElideRight, std::max(0, room - used));
    return out;
}

NetworkMapWidget::NetworkMapWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_poller(this), m_header(new ElidedLine(Qt::ElideRight, WidgetFonts::small(), this)),
      m_list(new RowList(2, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(m_header);
    column->addWidget(m_list, 1);

    render();
    schedule();
}

void NetworkMapWidget::schedule()
{
    const QString setting = value(context().widgetConfig, NetworkMap::settingKey, QString());
    m_poller.poll(15.0, context().widgetsActive, setting, [this](Poller::Done done) { refresh(done); });
}

void NetworkMapWidget::refresh(Poller::Done done)
{
    // Read anew at each refresh and copied into the job, which therefore touches no widget state
    // while it loads the project.
    const QString setting = value(context().widgetConfig, NetworkMap::settingKey, QString());
    Run::offMain<std::optional<MapProject>>(
        this, [setting] { return NetworkMap::loadProject(setting); },
        [this, done](std::optional<MapProject> project) {
            if (!project) {
                readArp(done);
                return;
            }
            // The project's title shows at once, while the rows stay those of the last publish
            // until the pings are through.
            m_title = NetworkMap::projectTitle(*project);
            render();
            // The chain of callbacks shares this one list. m_rows is left alone until publish(),
            // so a half-finished scan is never shown.
            pingFrom(std::make_shared<QList<MapRow>>(project->rows), 0, done);
        });
}

void NetworkMapWidget::pingFrom(std::shared_ptr<QList<MapRow>> rows, qsizetype index, Poller::Done done)
{
    // One device after another, never at once: a scan's worth of pings would flood a small network.
    while (index < rows->size() && !isSafeHost((*rows)[index].ip))
        ++index;
    // Also reached at once when the list is empty or no address passes isSafeHost(); the rows are
    // then published without a ping.
    if (index >= rows->size()) {
        publish(m_title, *rows, done);
        return;
    }
    // Having a time means up, having none means down. With three rows and an unusable address in
    // the second, this pings 0 and 2 and then publishes at index 3; the skipped row keeps the
    // state it was loaded with.
    Ping::once((*rows)[index].ip, 2000, this, [this, rows, index, done](std::optional<double> ms) {
        (*rows)[index].up = ms.has_value();
        pingFrom(rows, index + 1, done);
    });
}

void NetworkMapWidget::readArp(Poller::Done done)
{
    if (const auto arp = Run::which({QStringLiteral("/usr/sbin/arp"), QStringLiteral("/sbin/arp")})) {
        // The -n option keeps addresses numeric, so arp does not wait for name lookups.
        Run::capture(*arp, {QStringLiteral("-an")}, 5, this, [this, done](const Run::Result& r) {
            const QList<MapRow> rows = NetworkMap::parseArp(r.out);
            publish(NetworkMap::arpTitle(rows.size()), rows, done);
        });
        return;
    }
    Run::offMain<QList<MapRow>>(
        this,
        [] {
            // Linux keeps the same table as a file, used when neither arp path is found. If it
            // cannot be opened, an empty list is published, so the poll still finishes.
            QFile table(QStringLiteral("/proc/net/arp"));
            if (!table.open(QIODevice::ReadOnly))
                return QList<MapRow>();
            // Reads at most 1 << 20 = 1048576 bytes, which bounds the work whatever the size of
            // the table.
            return NetworkMap::parseProcArp(QString::fromUtf8(table.read(1 << 20)));
        },
        [this, done](QList<MapRow> rows) { publish(NetworkMap::arpTitle(rows.size()), rows, done); });
}

// The state is stored and drawn before done() and refreshed(), so whoever reacts to either finds
// the new rows in place.
void NetworkMapWidget::publish(const QString& title, const QList<MapRow>& rows, Poller::Done done)
{
    m_title = title;
    m_rows = rows;
    ++m_refreshes;
    render();
    done();
    emit refreshed();
}

void NetworkMapWidget::render()
{
    const CyberTheme& t = theme();
    m_header->setText(m_title);
    m_header->setColor(t.secondaryColor());
    // Each MapLine holds its own copy of its row and of the theme, so a change in either shows
    // only through new lines.
    m_list->clear();
    for (const MapRow& row : m_rows) {
        auto* line = new MapLine(row, t, m_list->content());
        m_list->append(line);
    }
}

WidgetKindRow NetworkMapWidget::kindRow()
{
    return widgetKindRow<NetworkMapWidget>({.id = "netmap",
                                            .title = "NETWORK MAP",
                                            .category = WidgetCategory::useful,
                                            .symbol = "point.3.connected.trianglepath.dotted",
                                            .blurb = "Topolyx project or local ARP"},
                                           SystemWidgetRules::netmap());
}
