/*
 * Draws a pretend buddy list whose online states may flip on a timer. reset() builds the roster
 * from the widget's configuration, and the poller calls step(), which blinks the notice, ticks the
 * roster and asks for a repaint. The size hints, rowSteps(), paintedRows() and paintEvent() share
 * metrics(), heightFor() and layoutFor(), so the heights offered to the parent and the rows drawn
 * come from the same arithmetic. Fonts, gaps and the preferred width scale with widgetPanelScale;
 * the notice's line count depends on the width, so the needed height does too.
 */
#include "ui/chat/ChoombasOnlineWidget.h"

#include "core/chat/ChatWidgetRules.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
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

// The blink flips even with an empty roster, so the notice keeps pulsing when there is nobody to
// tick.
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
    // Passes the new widgetsActive on to the poller; updateGeometry() follows because a new scale
    // or roster length alters the size hints.
    schedule();
    updateGeometry();
    update();
}

void ChoombasOnlineWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns; those keep the roster as it was.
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
    return QSize(int(260 * s), heightWithRows(m_roster.size()));
}

QSize ChoombasOnlineWidget::minimumSizeHint() const
{
    // The header, the whole notice, a buddy and the line counting the others, and the footer.
    return QSize(0, heightWithRows(std::min<qsizetype>(2, m_roster.size())));
}

// Rounds up, so the whole-pixel height is not smaller than the sum layoutFor() compares it with. A
// width of 0 is replaced by the preferred 260 × scale, which sizeHint() also reports.
int ChoombasOnlineWidget::heightWithRows(qsizetype rows) const
{
    return int(std::ceil(heightFor(rows, noticeLines(width() > 0 ? width() : 260 * context().widgetPanelScale))));
}

// Lists the heights at which another whole row fits, smallest first. With 5 buddies it gives the
// heights for 2, 3, 4 and 5 rows; with 1 or none it gives a single entry.
QList<int> ChoombasOnlineWidget::rowSteps() const
{
    QList<int> out;
    for (qsizetype rows = std::min<qsizetype>(2, m_roster.size()); rows <= m_roster.size(); ++rows)
        out << heightWithRows(rows);
    return out;
}

QList<QRectF> ChoombasOnlineWidget::paintedRows() const
{
    const Layout l = layoutFor(height(), m_roster.size());
    QList<QRectF> rows{l.header, l.notice};
    rows << l.rows;
    if (!l.more.isEmpty())
        rows << l.more;
    rows << l.footer;
    return rows;
}

void ChoombasOnlineWidget::resizeEvent(QResizeEvent* event)
{
    CyberWidget::resizeEvent(event);
    // The notice wraps to the width: its lines, and so the least height, follow it.
    if (event->oldSize().width() != width())
        updateGeometry();
}

ChoombasOnlineWidget::Layout ChoombasOnlineWidget::layoutFor(double height, qsizetype buddies) const
{
    // Not laid out yet: as wide as it would like to be.
    return layoutFor(height, buddies, width() > 0 ? width() : 260 * context().widgetPanelScale);
}

// Top to bottom: the header, the whole notice, the buddies that fit whole and the footer, which always
// shows. Buddies that do not fit are counted on the last row there is room for; no buddy is ever drawn
// cut through.
ChoombasOnlineWidget::Metrics ChoombasOnlineWidget::metrics() const
{
    const double s = context().widgetPanelScale;
    const QFontMetricsF titleMetrics(font(10, QFont::Bold));
    const QFontMetricsF countMetrics(font(10, QFont::DemiBold));
    // The fonts already carry the scale, so only the dot and the gaps are multiplied here. A row
    // is at least as tall as the 7 × scale dot. The values are positional and must keep the order
    // of the Metrics fields.
    return {std::max(titleMetrics.ascent(), countMetrics.ascent()) +
                std::max(titleMetrics.descent(), countMetrics.descent()),
            QFontMetricsF(font(9, QFont::Bold)).height(),
            std::max(QFontMetricsF(font(12, QFont::DemiBold)).height(), 7 * s),
            QFontMetricsF(font(9, QFont::Normal)).height(),
            6 * s,
            3 * s};
}

// The header, the notice in `lines` lines, `rows` rows and the footer.
double ChoombasOnlineWidget::heightFor(qsizetype rows, int lines) const
{
    const Metrics m = metrics();
    // Rows have one gap fewer between them than their number, and the gap before the footer counts
    // only when there are rows. At scale 1, 3 rows add 3 row heights, 2 × 3 between them and 6
    // before the footer; no rows add nothing.
    return m.header + m.gap + lines * m.noticeLine + m.gap + double(rows) * m.row +
           double(std::max<qsizetype>(0, rows - 1)) * m.rowGap + (rows > 0 ? m.gap : 0) + m.foot;
}

ChoombasOnlineWidget::Layout ChoombasOnlineWidget::layoutFor(double height, qsizetype buddies, double w) const
{
    const Metrics m = metrics();
    const double headerHeight = m.header;
    const double noticeLine = m.noticeLine;
    const double rowHeight = m.row;
    const double footHeight = m.foot;
    const double gap = m.gap;
    const double rowGap = m.rowGap;

    const int lines = noticeLines(w);
    const auto total = [&](qsizetype n) { return heightFor(n, lines); };
    // Rows on show: every buddy, else as many as fit with the counting line taking the last of them.
    qsizetype n = buddies;
    qsizetype rows = buddies;
    // The 0.01 absorbs floating-point error, so a height that fits exactly is not treated as too
    // small.
    if (total(buddies) > height + 0.01) {
        // Starts from one row even if that does not fit, so a single buddy is still laid out.
        rows = std::min<qsizetype>(1, buddies);
        while (rows < buddies && total(rows + 1) <= height + 0.01)
            ++rows;
        // With 5 buddies and room for 3 rows, rows is 3 and n is 2: two names, then "+3 more".
        // With 2 buddies and room for 1 row, n is 0 and the row reads "+2 more". A lone buddy
        // keeps its row, as counting it would take the same space.
        n = buddies > 1 ? rows - 1 : rows;
    }

    Layout out;
    out.noticeLines = lines;
    out.header = QRectF(0, 0, w, headerHeight);
    out.notice = QRectF(0, out.header.bottom() + gap, w, lines * noticeLine);
    double y = out.notice.bottom() + gap;
    for (qsizetype i = 0; i < n; ++i) {
        out.rows << QRectF(0, y, w, rowHeight);
        y += rowHeight + rowGap;
    }
    if (n < buddies) {
        out.more = QRectF(0, y, w, rowHeight);
        y += rowHeight + rowGap;
    }
    // y already includes the row gap after the last row, so that is taken back before the larger
    // gap is added: at scale 1 the footer starts at y - 3 + 6.
    out.footer = QRectF(0, rows > 0 ? y - rowGap + gap : out.notice.bottom() + gap, w, footHeight);
    return out;
}

// How many lines the notice takes at `width`: wrapped at words, or anywhere when a word is wider.
int ChoombasOnlineWidget::noticeLines(double width) const
{
    // Lays the text out only to count its lines. paintEvent() repeats the same font, wrap mode and
    // width, and the two must change together or the notice would not match its reserved
    // rectangle.
    QTextLayout text(notice, font(9, QFont::Bold));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text.setTextOption(option);
    text.beginLayout();
    int lines = 0;
    for (QTextLine line = text.createLine(); line.isValid(); line = text.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        ++lines;
    }
    text.endLayout();
    return lines;
}

void ChoombasOnlineWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CyberTheme& t = theme();
    const double s = context().widgetPanelScale;
    const double w = width();
    const Layout l = layoutFor(height(), m_roster.size());
    const QList<ChoombasBuddy> shown = m_roster.mid(0, l.rows.size());

    // Header: title left, count right, on one baseline. The count is of the whole list, rows on show or
    // not.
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
    // Right-aligned until it would touch the title. At scale 1 with a 100 wide panel, a 90 wide
    // title and a 20 wide count, the start is max(80, 94) = 94, so the count runs off the edge
    // instead of covering the title.
    p.drawText(QPointF(std::max(w - countWidth, titleMetrics.horizontalAdvance(title) + 4 * s), baseline), count);

    // Notice: wrapped to the panel, whole.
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
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, w));
            line.setPosition(QPointF(0, ly));
            ly += line.height();
        }
        layout.endLayout();
        layout.draw(&p, l.notice.topLeft());
    }

    // The list.
    const QFont nameFont = font(12, QFont::DemiBold);
    const QFont stateFont = font(9, QFont::Bold);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF stateMetrics(stateFont);
    const double dot = 7 * s;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const ChoombasBuddy& buddy = shown[i];
        const QRectF row = l.rows[i];
        const double y = row.top();
        const double rowHeight = row.height();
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
        // What is left after the dot, the state and two gaps: at scale 1, a 260 wide panel with a
        // 50 wide state leaves 260 - 50 - 8 - 15 = 187. On a very narrow panel it stops at 0.
        const double nameWidth = std::max(0.0, w - stateWidth - 8 * s - nameLeft);
        p.setFont(nameFont);
        p.setPen(buddy.online ? t.primaryColor() : CyberTheme::color(t.fg, 0.45));
        p.drawText(QRectF(nameLeft, y, nameWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(buddy.name, Qt::ElideRight, nameWidth));
        p.setFont(stateFont);
        p.setPen(buddy.online ? t.okColor() : CyberTheme::color(t.fg, 0.35));
        p.drawText(QRectF(w - stateWidth, y, stateWidth + 1, rowHeight), Qt::AlignRight | Qt::AlignVCenter, state);
    }

    const QFont footFont = font(9, QFont::Normal);
    if (!l.more.isEmpty()) {
        p.setFont(stateFont);
        p.setPen(CyberTheme::color(t.fg, 0.5));
        p.drawText(l.more, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("+%1 more").arg(m_roster.size() - shown.size()));
    }
    p.setFont(footFont);
    p.setPen(CyberTheme::color(t.fg, 0.4));
    const QFontMetricsF footMetrics(footFont);
    p.drawText(QPointF(0, l.footer.top() + footMetrics.ascent()), footMetrics.elidedText(footer, Qt::ElideRight, w));
}

// The title here is a literal of its own, apart from the one drawn in the header, so renaming the
// widget means changing both.
WidgetKindRow ChoombasOnlineWidget::kindRow()
{
    return widgetKindRow<ChoombasOnlineWidget>({.id = "choombas",
                                                .title = "CHOOMBAS ONLINE",
                                                .category = WidgetCategory::fun,
                                                .symbol = "person.3",
                                                .blurb = "Fiction buddy list of demo decks (no network)"},
                                               ChatWidgetRules::choombas());
}
