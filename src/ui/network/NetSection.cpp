#include "ui/network/NetSection.h"

#include "core/drawer/ClockStyle.h"
#include "core/network/NetModel.h"
#include "core/system/NetFmt.h"
#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/network/NetSparkline.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

constexpr qreal spacing = 5;     // between the section's items
constexpr qreal cardSpacing = 2; // between a card's items
constexpr qreal pad = 6;         // inside a card
constexpr qreal graphHeight = 22;
constexpr qreal appWidth = 84;
constexpr qreal connGap = 6;

const QFont& f()
{
    static const QFont font = ChromeStyle::mono(10);
    return font;
}

const QFont& fb()
{
    static const QFont font = ChromeStyle::mono(10, QFont::DemiBold);
    return font;
}

const QFont& badgeFont()
{
    static const QFont font = ChromeStyle::mono(9, QFont::DemiBold);
    return font;
}

qreal lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

qreal textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Whether a painter would draw nothing of `box`: the drawer's slot may show only part of the section,
// and the rest is neither shaped nor drawn.
bool clippedAway(const QPainter* p, const QRectF& box)
{
    return p->hasClipping() && !p->clipBoundingRect().intersects(box);
}

// One line of text at the leading edge of `box`, cut with "…" where it does not fit.
void text(QPainter* p, const QRectF& box, const QFont& font, const QColor& color, const QString& s,
          Qt::Alignment align = Qt::AlignLeft)
{
    if (!p || box.width() <= 0 || clippedAway(p, box))
        return;
    p->setFont(font);
    p->setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(s, Qt::ElideRight, box.width());
    p->drawText(box, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// Four bars 3 points wide, 3, 5, 7 and 9 high, 1 point apart, bottoms aligned; `level` of them lit.
qreal signalBars(QPainter* p, qreal x, qreal bottom, int level, const QColor& on, const QColor& off)
{
    for (int i = 0; i < 4; ++i) {
        const qreal h = 2 * i + 3;
        if (p)
            p->fillRect(QRectF(x + i * 4, bottom - h, 3, h), i < level ? on : off);
    }
    return 4 * 3 + 3;
}

} // namespace

std::unique_ptr<CyberWidget> NetSection::forStats(const CyberTheme& theme, const WidgetConfig& config,
                                                  const WidgetServices& services)
{
    if (!services.network)
        return nullptr;
    return std::make_unique<NetSection>(theme, config, *services.network, services.defaults);
}

NetSection::NetSection(const CyberTheme& theme, const WidgetConfig& config, NetModel& model, Defaults* defaults,
                       QWidget* parent)
    : CyberWidget(theme, defaults, parent), m_model(&model)
{
    WidgetContext c;
    c.widgetConfig = config;
    setContext(c);
    // Between its least height and its whole one: a short slot drops interface cards, never the list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&model, &NetModel::changed, this, [this] {
        // Once a second while attached: scrolling or a slot's new height is seen by the next sample. A
        // sample that changes nothing shown but the time repaints the heading alone; the drawer is laid
        // out again only when the section's whole height changes (an interface comes or goes).
        Shown shown = shownNow();
        if (shown == m_shown) {
            followConns();
            update(headingRect());
            return;
        }
        m_shown = std::move(shown);
        const int before = m_heights.value(width(), -1);
        contentChanged();
        followConns();
        if (wholeHeight(width()) != before)
            updateGeometry();
        update();
    });
}

void NetSection::contentChanged()
{
    m_heights.clear();
    m_laid.reset();
}

const NetSection::Laid& NetSection::laidOut() const
{
    if (!m_laid || m_laid->first != size())
        m_laid.emplace(size(), draw(nullptr, width(), height()));
    return m_laid->second;
}

NetSection::Shown NetSection::shownNow() const
{
    Shown shown;
    if (!m_model)
        return shown;
    shown.ifaces = m_model->ifaces();
    shown.ssidState = m_model->ssidState();
    const QList<NetConn>& conns = m_model->conns();
    shown.conns << QString::number(conns.size());
    for (qsizetype i = 0; i < std::min<qsizetype>(maxConns(), conns.size()); ++i) {
        const NetConn& c = conns[i];
        shown.conns << c.app + u'|' + m_model->display(c.remote) + u'|' + c.port + u'|' + c.state;
    }
    return shown;
}

QRect NetSection::headingRect() const
{
    return QRect(0, 0, width(), int(std::ceil(4 + lineHeight(f()))));
}

void NetSection::defaultChanged(const QString& key)
{
    if (key == ClockStyle::key)
        update();
}

NetSection::~NetSection()
{
    // Deleted while shown: the model must not count a watcher that is gone.
    showConns(0);
    if (m_attached && m_model)
        m_model->detach();
}

int NetSection::maxConns() const
{
    return NetSectionText::maxConns(context().widgetConfig);
}

void NetSection::follow(bool active)
{
    if (active == m_attached || !m_model)
        return;
    m_attached = active;
    if (active) {
        followConns(); // before the first sample, whose poll then looks up what shows
        m_model->attach();
    } else {
        showConns(0);
        m_model->detach();
    }
}

// The rows of the list within what the drawer shows of the section: the default stats slot clips the
// list away, and then no process is looked up for it.
void NetSection::followConns()
{
    int rows = 0;
    if (m_attached && maxConns() >= 1) {
        const std::optional<qreal> top = laidOut().connsTop;
        if (top && visibleRegion().intersects(QRect(0, int(*top), width(), std::max(1, height() - int(*top)))))
            rows = maxConns();
    }
    showConns(rows);
}

void NetSection::showConns(int rows)
{
    if (rows == m_shownConns || !m_model)
        return;
    m_shownConns = rows;
    m_model->showConnections(this, rows);
}

void NetSection::applySSID()
{
    const bool wanted = NetSectionText::wantsSSID(context().widgetConfig);
    if (m_model && m_ssid != wanted) {
        m_ssid = wanted;
        m_model->setSSID(wanted);
    }
}

void NetSection::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    m_onScreen = true;
    follow(context().widgetsActive);
    m_ssid.reset(); // told again on every arrival
    applySSID();
}

void NetSection::hideEvent(QHideEvent* event)
{
    CyberWidget::hideEvent(event);
    m_onScreen = false;
    follow(false);
    if (!isVisible())
        m_glow.release(); // a hidden tab's drawer keeps no pictures
}

void NetSection::contextChanged()
{
    contentChanged();
    m_shown.reset();
    if (m_onScreen) {
        follow(context().widgetsActive);
        followConns(); // the list's length may have changed
        applySSID();
    }
    updateGeometry();
    update();
}

void NetSection::themeChanged()
{
    contentChanged();
    update();
}

QSize NetSection::minimumSizeHint() const
{
    const qreal lh = lineHeight(f());
    qreal h = 4 + lh;
    if (m_model) {
        // The tallest card of the interfaces this machine has (a Wi-Fi card's lines only with one); before
        // the first sample, those of the interfaces it knows of, or one wired card where it knows none
        // (the default route's link is shown all the same).
        QList<NetIface> ifaces = m_model->ifaces();
        if (ifaces.isEmpty()) {
            for (const NetIface::Kind kind : m_model->kinds()) {
                NetIface likely;
                likely.kind = kind;
                if (kind == NetIface::Kind::wifi) {
                    likely.rssi = -60;
                    likely.noise = -90;
                }
                ifaces << likely;
            }
            if (ifaces.isEmpty()) {
                NetIface wired;
                wired.kind = NetIface::Kind::ethernet;
                ifaces << wired;
            }
        }
        qreal tallest = 0;
        for (const NetIface& iface : std::as_const(ifaces))
            tallest = std::max(tallest, card(nullptr, 0, 200, iface));
        h += spacing + tallest + (ifaces.size() > 1 ? spacing + lh : 0) + connsHeight(maxConns());
    }
    return {120, int(std::ceil(h))};
}

// A layout asks several times per pass (size hints, minimum), and the drawer is laid out whenever a line
// of the statistics above changes: the answers hold until the content changes.
int NetSection::wholeHeight(int width) const
{
    const auto found = m_heights.constFind(width);
    if (found != m_heights.cend())
        return *found;
    const int height = int(std::ceil(draw(nullptr, width, std::numeric_limits<qreal>::infinity()).height));
    if (m_heights.size() > 8)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

QSize NetSection::sizeHint() const
{
    const int w = std::max(width(), 200);
    return {w, std::max(wholeHeight(w), minimumSizeHint().height())};
}

int NetSection::hiddenCards() const
{
    return laidOut().hiddenCards;
}

qreal NetSection::connsHeight(int rows) const
{
    // The heading and as many rows as the list may show (a lone "—" when it is empty).
    return rows < 1 ? 0 : spacing + 2 + lineHeight(f()) + rows * (spacing + lineHeight(f()));
}

void NetSection::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(event->rect());
    draw(&p, width(), height());
}

NetSection::Laid NetSection::draw(QPainter* p, qreal width, qreal height) const
{
    Laid laid;
    const CyberTheme& t = theme();
    const qreal lh = lineHeight(f());
    qreal y = 0;

    // Heading, with a rule along its top that parts it from the lines above.
    if (p)
        p->fillRect(QRectF(0, 0, width, 1), t.lineColor());
    y += 4;
    text(p, QRectF(0, y, width, lh), fb(), t.primaryColor(), QStringLiteral("NET"));
    if (m_model && p) {
        const QString upd =
            QStringLiteral("upd ") +
            ClockStyle::string(m_model->updated(), ClockStyle::is24h(defaults()), true, QTimeZone::systemTimeZone());
        text(p, QRectF(0, y, width, lh), f(), t.mutedColor(), upd, Qt::AlignRight);
    }
    y += lh;
    if (!m_model) {
        laid.height = y;
        return laid;
    }

    const QList<NetIface>& ifaces = m_model->ifaces();
    if (ifaces.isEmpty()) {
        y += spacing;
        text(p, QRectF(0, y, width, lh), f(), t.alertColor(), NetSectionText::noLink);
        y += lh;
    }
    // Cards while they fit above the connection list, with a line counting the ones left out.
    const int rows = maxConns();
    const qreal below = connsHeight(rows);
    const qreal moreLine = spacing + lh;
    for (qsizetype i = 0; i < ifaces.size(); ++i) {
        const qreal need = spacing + card(nullptr, 0, width, ifaces[i]);
        const bool last = i + 1 == ifaces.size();
        if (y + need + (last ? 0 : moreLine) + below > height) {
            laid.hiddenCards = int(ifaces.size() - i);
            break;
        }
        y += spacing;
        y += card(p, y, width, ifaces[i]);
    }
    if (laid.hiddenCards > 0) {
        y += spacing;
        text(p, QRectF(0, y, width, lh), f(), t.mutedColor(), QStringLiteral("+%1 more").arg(laid.hiddenCards));
        y += lh;
    }

    // The list keeps the room of all its rows, so the cards above do not come and go with it.
    const qreal listEnd = y + below;
    if (rows >= 1) {
        const QList<NetConn>& conns = m_model->conns();
        y += spacing + 2;
        laid.connsTop = y;
        text(p, QRectF(0, y, width, lh), fb(), t.primaryColor(),
             QStringLiteral("CONNECTIONS · ") + QString::number(conns.size()));
        y += lh;
        if (conns.isEmpty()) {
            y += spacing;
            text(p, QRectF(0, y, width, lh), f(), t.mutedColor(), QStringLiteral("—"));
            y += lh;
        }
        for (qsizetype i = 0; i < std::min<qsizetype>(rows, conns.size()); ++i) {
            const NetConn& c = conns[i];
            y += spacing;
            const QString state = NetSectionText::stateShort(c.state);
            const qreal stateW = textWidth(f(), state);
            text(p, QRectF(0, y, appWidth, lh), f(), t.fgColor(), NetSectionText::appText(c.app));
            const qreal remoteX = appWidth + connGap;
            const qreal remoteW = std::max<qreal>(0, width - remoteX - connGap - stateW);
            text(p, QRectF(remoteX, y, remoteW, lh), f(), CyberTheme::color(t.fg, 0.85),
                 NetSectionText::remoteText(m_model->display(c.remote) + u':' + c.port));
            text(p, QRectF(width - stateW, y, stateW + 1, lh), f(), toneColor(NetSectionText::stateTone(c.state)),
                 state);
            y += lh;
        }
    }
    laid.height = std::max(y, listEnd);
    return laid;
}

qreal NetSection::card(QPainter* p, qreal top, qreal width, const NetIface& iface) const
{
    const CyberTheme& t = theme();
    const qreal lh = lineHeight(f());
    const qreal inner = width - 2 * pad;
    const qreal x = pad;
    qreal y = top + pad;

    // A labelled row: the label muted at the leading edge, the value in its colour at the trailing edge.
    const auto row = [&](const QString& label, const QString& value, const QColor& valueColor) {
        const qreal valueW = std::min(textWidth(f(), value), inner);
        text(p, QRectF(x + inner - valueW, y, valueW + 1, lh), f(), valueColor, value);
        text(p, QRectF(x, y, std::max<qreal>(0, inner - valueW - 4), lh), f(), t.mutedColor(), label);
        y += lh + cardSpacing;
    };

    // Title and badge.
    const QString badge = iface.isDefault ? QStringLiteral("DEFAULT") : QStringLiteral("STANDBY");
    const QColor badgeColor = iface.isDefault ? t.okColor() : t.mutedColor();
    const qreal badgeW = textWidth(badgeFont(), badge) + 8;
    const qreal badgeH = lineHeight(badgeFont());
    const qreal titleH = std::max(lineHeight(fb()), badgeH);
    const QString title = (iface.isDefault ? QStringLiteral("●") : QStringLiteral("○")) + u' ' + iface.name + u' ' +
                          NetIface::label(iface.kind);
    text(p, QRectF(x, y, std::max<qreal>(0, inner - badgeW - 4), titleH), fb(), t.fgColor(), title);
    if (p) {
        const QRectF box(x + inner - badgeW, y + (titleH - badgeH) / 2, badgeW, badgeH);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(badgeColor, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        p->restore();
        text(p, box, badgeFont(), badgeColor, badge, Qt::AlignHCenter);
    }
    y += titleH + cardSpacing;

    row(QStringLiteral("↓ IN"), NetFmt::rate(iface.inRate) + QStringLiteral(" · ") + NetFmt::pk(iface.inPk),
        t.okColor());
    row(QStringLiteral("↑ OUT"), NetFmt::rate(iface.outRate) + QStringLiteral(" · ") + NetFmt::pk(iface.outPk),
        t.primaryColor());

    if (p && !clippedAway(p, QRectF(x, y, inner, graphHeight)))
        NetSparkline::paint(*p, QRectF(x, y, inner, graphHeight), iface.inHist, iface.outHist, t.okColor(),
                            t.primaryColor());
    y += graphHeight + cardSpacing;

    const bool wifi = iface.kind == NetIface::Kind::wifi;
    row(NetSectionText::addressLabel(iface), wifi ? NetSectionText::wifiLine(iface) : NetFmt::link(iface.baud),
        t.fgColor());

    if (wifi && iface.rssi) {
        const int rssi = *iface.rssi;
        const QColor tone = toneColor(NetSectionText::rssiTone(rssi));
        const QString dbm = QStringLiteral("%1 dBm").arg(rssi);
        qreal cx = x;
        text(p, QRectF(cx, y, textWidth(f(), dbm) + 1, lh), f(), tone, dbm);
        cx += textWidth(f(), dbm) + 4;
        cx += signalBars(p, cx, y + lh - 2, NetSectionText::signalLevel(rssi), tone, t.lineColor()) + 4;
        if (iface.noise) {
            const QString noise = NetSectionText::noiseText(rssi, *iface.noise);
            text(p, QRectF(cx, y, textWidth(f(), noise) + 1, lh), f(), t.mutedColor(), noise);
            cx += textWidth(f(), noise) + 4;
        }
        if (const std::optional<QString> name = NetSectionText::ssidText(iface, m_model->ssidState())) {
            const qreal w = std::min(textWidth(f(), *name), std::max<qreal>(0, x + inner - cx));
            text(p, QRectF(x + inner - w, y, w + 1, lh), f(), t.secondaryColor(), *name);
        }
        y += lh + cardSpacing;
    }

    const QColor totals = toneColor(NetSectionText::totalsTone(iface));
    row(NetSectionText::totalsLabel(iface), NetSectionText::totalsValue(iface), totals);
    y += pad - cardSpacing;

    if (p) {
        const QRectF outline = QRectF(0, top, width, y - top).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor stroke = iface.isDefault ? t.okColor() : t.lineColor();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (iface.isDefault) {
            QColor glow = t.okColor();
            glow.setAlphaF(float(std::clamp(t.glow * 0.25, 0.0, 1.0)));
            m_glow.paint(*p, outline.adjusted(-8, -8, 8, 8), 5, glow, [&](QPainter& s) {
                s.setRenderHint(QPainter::Antialiasing);
                s.setPen(QPen(Qt::black, 1));
                s.setBrush(Qt::NoBrush);
                s.drawRoundedRect(outline, 4, 4);
            });
        }
        p->setPen(QPen(stroke, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(outline, 4, 4);
        p->restore();
    }
    return y - top;
}
