#include "ui/chat/ChoombasOnlineWidget.h"

#include "ui/kit/WidgetFonts.h"
#include "ui/shell/Poller.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QShowEvent>
#include <QTextLayout>

namespace {

const QString title = QStringLiteral("CHOOMBAS ONLINE");
const QString notice = QStringLiteral("⚠ FICTION ONLY — DEMO DECKS · NO REAL CONTACTS · NO NETWORK");
const QString footer = QStringLiteral("spoof buddy list · ⚙ custom names a|b|c");

} // namespace

ChoombasOnlineWidget::ChoombasOnlineWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_poller(new Poller(this))
{
    reset();
    schedule();
}

QFont ChoombasOnlineWidget::font(double points, QFont::Weight weight) const
{
    QFont f = WidgetFonts::mono();
    f.setPointSizeF(points * context().widgetPanelScale);
    f.setWeight(weight);
    return f;
}

void ChoombasOnlineWidget::reset()
{
    m_decks = ChoombasConfig::decks(context().widgetConfig);
    m_seedStep = ChoombasConfig::seed(context().widgetConfig);
    m_roster = ChoombasLogic::bootstrap(m_decks, m_seedStep);
    update();
}

void ChoombasOnlineWidget::step()
{
    m_blink = !m_blink;
    if (!m_roster.isEmpty())
        m_roster = ChoombasLogic::tick(m_roster, m_seedStep, ChoombasConfig::flipChance);
    update();
}

void ChoombasOnlineWidget::contextChanged()
{
    // A new seed alone waits for the next appearance; new names start over at once.
    if (ChoombasConfig::decks(context().widgetConfig) != m_decks)
        reset();
    schedule();
    updateGeometry();
    update();
}

void ChoombasOnlineWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    if (!event->spontaneous())
        reset();
}

void ChoombasOnlineWidget::schedule()
{
    m_poller->poll(ChoombasConfig::tickSeconds, context().widgetsActive, {}, [this] { step(); });
}

QSize ChoombasOnlineWidget::sizeHint() const
{
    const double s = context().widgetPanelScale;
    const double rows = QFontMetricsF(font(12, QFont::DemiBold)).height();
    const double h = QFontMetricsF(font(10, QFont::Bold)).height() + 2 * QFontMetricsF(font(9, QFont::Bold)).height() +
                     m_roster.size() * (rows + 3 * s) + QFontMetricsF(font(9, QFont::Normal)).height() + 18 * s;
    return QSize(int(260 * s), int(std::ceil(h)));
}

void ChoombasOnlineWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CyberTheme& t = theme();
    const double s = context().widgetPanelScale;
    const double w = width();
    double y = 0;

    // Header: title left, count right, on one baseline.
    const QFont titleFont = font(10, QFont::Bold);
    const QFont countFont = font(10, QFont::DemiBold);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF countMetrics(countFont);
    const double baseline = std::max(titleMetrics.ascent(), countMetrics.ascent());
    p.setFont(titleFont);
    p.setPen(t.secondaryColor());
    p.drawText(QPointF(0, baseline), title);
    const QString count = QStringLiteral("%1/%2").arg(ChoombasLogic::onlineCount(m_roster)).arg(m_roster.size());
    p.setFont(countFont);
    p.setPen(t.okColor());
    const double countWidth = countMetrics.horizontalAdvance(count);
    p.drawText(QPointF(std::max(w - countWidth, titleMetrics.horizontalAdvance(title) + 4 * s), baseline), count);
    y = baseline + std::max(titleMetrics.descent(), countMetrics.descent()) + 6 * s;

    // Notice: wraps, two lines at most.
    const QFont noticeFont = font(9, QFont::Bold);
    p.setFont(noticeFont);
    p.setPen(CyberTheme::color(t.alert, m_blink ? 1.0 : 0.55));
    {
        QTextLayout layout(notice, noticeFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double ly = 0;
        for (int n = 0; n < 2; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(w);
            line.setPosition(QPointF(0, ly));
            ly += line.height();
        }
        layout.endLayout();
        layout.draw(&p, QPointF(0, y));
        y += ly + 6 * s;
    }

    // The list.
    const QFont nameFont = font(12, QFont::DemiBold);
    const QFont stateFont = font(9, QFont::Bold);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF stateMetrics(stateFont);
    const double rowHeight = std::max(nameMetrics.height(), 7 * s);
    const double dot = 7 * s;
    for (const ChoombasBuddy& buddy : m_roster) {
        const double mid = y + rowHeight / 2;
        const QRectF dotRect(0, mid - dot / 2, dot, dot);
        if (buddy.online) {
            NeonShadow::paint(p, dotRect.adjusted(-8 * s, -8 * s, 8 * s, 8 * s), 3 * s, CyberTheme::color(t.ok, 0.7),
                              [&](QPainter& g) {
                                  g.setPen(Qt::NoPen);
                                  g.setBrush(t.okColor());
                                  g.drawEllipse(dotRect);
                              });
        }
        p.setPen(Qt::NoPen);
        p.setBrush(buddy.online ? t.okColor() : CyberTheme::color(t.fg, 0.25));
        p.drawEllipse(dotRect);

        const QString state = buddy.online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE");
        const double stateWidth = stateMetrics.horizontalAdvance(state);
        const double nameLeft = dot + 8 * s;
        const double nameWidth = std::max(0.0, w - stateWidth - 8 * s - nameLeft);
        p.setFont(nameFont);
        p.setPen(buddy.online ? t.primaryColor() : CyberTheme::color(t.fg, 0.45));
        p.drawText(QRectF(nameLeft, y, nameWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(buddy.name, Qt::ElideRight, nameWidth));
        p.setFont(stateFont);
        p.setPen(buddy.online ? t.okColor() : CyberTheme::color(t.fg, 0.35));
        p.drawText(QRectF(w - stateWidth, y, stateWidth + 1, rowHeight), Qt::AlignRight | Qt::AlignVCenter, state);
        y += rowHeight + 3 * s;
    }
    y += 3 * s;

    const QFont footFont = font(9, QFont::Normal);
    p.setFont(footFont);
    p.setPen(CyberTheme::color(t.fg, 0.4));
    const QFontMetricsF footMetrics(footFont);
    p.drawText(QPointF(0, y + footMetrics.ascent()), footMetrics.elidedText(footer, Qt::ElideRight, w));
}
