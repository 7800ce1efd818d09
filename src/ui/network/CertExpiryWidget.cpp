/*
 * Checks the certificates of the configured domains one at a time and paints a row for each, the
 * worst first when space is short. A context change leads to schedule(), whose poller action
 * starts checkFrom(); that calls itself again after each result and hands the result to store(),
 * which fills m_days and asks for a new layout and a repaint. Sizes, row choice, texts and colours
 * are worked out from m_days and the domain list on each call. A lookup in m_days must tell a
 * missing entry from an empty one before it reads a number.
 */
#include "ui/network/CertExpiryWidget.h"

#include "core/network/CertExpiry.h"
#include "core/network/NetworkWidgetRules.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int itemGap = 8;
constexpr int lockWidth = 10;
// The warning yellow is the same in every theme.
const QColor soonColor(245, 217, 10);

QFont daysFont()
{
    QFont font = WidgetFonts::mono();
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

// A filled padlock; the fonts hold one only as a colour emoji, which would ignore the theme.
void paintLock(QPainter& p, const QRectF& box, const QColor& colour)
{
    // Everything scales with the width; the box's height only sets the centre. At width 10 the
    // body starts 1.5 above the centre and is 7.5 tall, and the shackle is 5.6 wide and begins 5
    // above the body.
    const qreal w = box.width();
    const QRectF body(box.left(), box.center().y() - w * 0.15, w, w * 0.75);
    p.save();
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(box.left() + w * 0.22, body.top() - w * 0.5, w * 0.56, w * 0.9);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse;
    // the two lines then carry its ends down to the body.
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(body, 1.5, 1.5);
    p.restore();
}

} // namespace

int CertExpiryWidget::rowHeight()
{
    // The taller of the two fonts, since a row may hold both: the domain in the plain one and the
    // day count in the bold one.
    return std::max(QFontMetrics(WidgetFonts::mono()).height(), QFontMetrics(daysFont()).height());
}

// A domain without an entry is not urgent yet, while a failed check is. The empty value has to be
// tested before urgency() reads the number.
bool CertExpiryWidget::isUrgent(const QString& domain) const
{
    const auto found = m_days.constFind(domain);
    return found != m_days.cend() && (!*found || CertExpiry::urgency(**found) == CertExpiry::Urgency::alert);
}

QStringList CertExpiryWidget::shownDomains() const
{
    const QStringList list = domains();
    // The last row has no gap below it, so one gap is added before dividing. With rows of 18 and a
    // gap of 6, a height of 66 gives 72 / 24 = 3 rows.
    const int fit = std::max(0, (height() + rowGap) / (rowHeight() + rowGap));
    if (list.size() <= fit)
        return list;
    // Urgent first, then those turning yellow, then the rest, each in list order.
    const auto rank = [this](const QString& domain) {
        if (isUrgent(domain))
            return 0;
        // A failed check has already returned 0 above, so an entry found here holds a number.
        const auto found = m_days.constFind(domain);
        return found != m_days.cend() && CertExpiry::urgency(**found) == CertExpiry::Urgency::soon ? 1 : 2;
    };
    QStringList ordered = list;
    // The sort must be stable, or domains of equal rank would lose their list order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    // One row is given up for the line that counts the rest: 5 domains with room for 3 show 2 and
    // "+3 more".
    return ordered.mid(0, std::max(0, fit - 1));
}

QString CertExpiryWidget::moreText() const
{
    const qsizetype hidden = domains().size() - shownDomains().size();
    return hidden > 0 ? QStringLiteral("+%1 more").arg(hidden) : QString();
}

QSize CertExpiryWidget::minimumSizeHint() const
{
    const QStringList list = domains();
    const auto urgent = int(std::count_if(list.begin(), list.end(), [this](const QString& d) { return isUrgent(d); }));
    // Room for the urgent rows, plus the counting line if other domains remain. With 5 domains of
    // which 3 are urgent this is 4 rows: three domains and "+2 more".
    const int rows = std::max(leastRows(), std::min(int(list.size()), urgent + (list.size() > urgent ? 1 : 0)));
    const QFontMetrics metrics(WidgetFonts::mono());
    return {lockWidth + itemGap + metrics.horizontalAdvance(QStringLiteral("+99 more")), heightOf(rows)};
}

int CertExpiryWidget::leastRows() const
{
    // One domain beside the line counting the others.
    return std::max(1, std::min(int(domains().size()), 2));
}

// Gaps lie only between rows: 3 rows of 18 take 3 * 18 + 2 * 6 = 66. Zero rows are a case of their
// own, as the formula would give a negative height.
int CertExpiryWidget::heightOf(int rows)
{
    return rows > 0 ? rows * rowHeight() + (rows - 1) * rowGap : 0;
}

// The heights at which whole rows fit, from the least count up to all domains. It is empty when
// there are no domains, because leastRows() is still 1 then.
QList<int> CertExpiryWidget::rowSteps() const
{
    QList<int> out;
    for (int rows = leastRows(); rows <= domains().size(); ++rows)
        out << heightOf(rows);
    return out;
}

CertExpiryWidget::CertExpiryWidget(const CyberTheme& theme, QWidget* parent, quint16 port)
    : CyberWidget(theme, parent), m_port(port), m_poller(new Poller(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    schedule();
}

QStringList CertExpiryWidget::domains() const
{
    return CertExpiry::domains(context().widgetConfig);
}

// Replaces the domain's earlier result. The signal comes last, so a listener already reads the new
// value from days() and status().
void CertExpiryWidget::store(const QString& domain, std::optional<qint64> days)
{
    m_days.insert(domain, days);
    // An urgent row is never hidden: the least height may have grown.
    updateGeometry();
    update();
    emit checked(domain);
}

QString CertExpiryWidget::status(const QString& domain) const
{
    const auto found = m_days.constFind(domain);
    if (found == m_days.cend())
        return QStringLiteral("checking…");
    if (!*found)
        return QStringLiteral("ERROR");
    return QStringLiteral("%1 DAYS").arg(**found);
}

QColor CertExpiryWidget::statusColor(const QString& domain) const
{
    const auto found = m_days.constFind(domain);
    if (found == m_days.cend()) {
        QColor c = theme().fgColor();
        c.setAlphaF(0.5);
        return c;
    }
    if (!*found)
        return theme().alertColor();
    switch (CertExpiry::urgency(**found)) {
    case CertExpiry::Urgency::ok:
        return theme().okColor();
    case CertExpiry::Urgency::soon:
        return soonColor;
    // Leaves the switch for the return below, which also covers a value outside the listed cases,
    // so every path yields a colour.
    case CertExpiry::Urgency::alert:
        break;
    }
    return theme().alertColor();
}

QSize CertExpiryWidget::sizeHint() const
{
    return {220, heightOf(int(domains().size()))};
}

void CertExpiryWidget::schedule()
{
    // The list joined with a separator, so "ab, c" and "a, bc" are different lists.
    const QStringList list = domains();
    // The joined list serves as the poll's identity. checkFrom() compares it before each domain
    // and again before storing, so a round begun for an older list stops and its late result is
    // dropped.
    m_poller->poll(CertExpiry::checkEvery, context().widgetsActive, list.join(u','),
                   [this](Poller::Done done) { checkFrom(domains(), 0, m_poller->identity(), std::move(done)); });
    updateGeometry();
    update();
}

void CertExpiryWidget::checkFrom(const QStringList& list, qsizetype index, const QString& identity,
                                 std::function<void()> done)
{
    // A restart or a hidden drawer ends the round at the next domain.
    if (index >= list.size() || !m_poller->isRunning() || m_poller->identity() != identity) {
        done();
        return;
    }
    const QString& domain = list[index];
    // "domain:port" is checked on its own port; a refused entry reaches expiry() as it is, and fails there.
    const std::optional<CertExpiry::Target> target = CertExpiry::target(domain, m_port);
    const QString host = target ? target->domain : domain;
    const quint16 port = target ? target->port : m_port;
    // The callback keeps its own copies of the list, the domain and the identity, as the
    // references passed in may be gone when the result arrives.
    CertExpiry::expiry(host, port, this, [this, list, index, identity, done, domain](std::optional<qint64> d) {
        if (m_poller->isRunning() && m_poller->identity() == identity)
            store(domain, d);
        // Called even when the result was dropped: the test at the top then ends the round and
        // calls done(), which the poller would otherwise not get.
        checkFrom(list, index + 1, identity, done);
    });
}

void CertExpiryWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont mono = WidgetFonts::mono();
    const QFont bold = daysFont();
    const int h = rowHeight();
    int y = 0;
    for (const QString& domain : shownDomains()) {
        const QRect row(0, y, width(), h);
        paintLock(p, QRectF(0.5, y, lockWidth, h), theme().secondaryColor());
        // Only a real day count is bold; "checking…" and "ERROR" stay in the plain font. The width
        // below must be measured with the same font that draws the text.
        const bool known = m_days.contains(domain) && m_days.value(domain).has_value();
        const QFont statusFont = known ? bold : mono;
        const QString text = status(domain);
        const int statusWidth = QFontMetrics(statusFont).horizontalAdvance(text);
        p.setFont(statusFont);
        p.setPen(statusColor(domain));
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, text);
        const int left = lockWidth + itemGap;
        // The status keeps its full width and the domain gets what is left, cut with an ellipsis.
        // In a very narrow panel the room is held at 0 rather than going negative.
        const int room = std::max(0, width() - statusWidth - itemGap - left);
        p.setFont(mono);
        p.setPen(theme().fgColor());
        p.drawText(QRect(left, y, room, h), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(mono).elidedText(domain, Qt::ElideRight, room));
        y += h + rowGap;
    }
    // After the loop y stands at the row that shownDomains() left free for this line.
    if (const QString more = moreText(); !more.isEmpty()) {
        p.setFont(mono);
        p.setPen(CyberTheme::color(theme().fg, 0.5));
        p.drawText(QRect(0, y, width(), h), Qt::AlignLeft | Qt::AlignVCenter, more);
    }
}

WidgetKindRow CertExpiryWidget::kindRow()
{
    return widgetKindRow<CertExpiryWidget>({.id = "cert",
                                            .title = "CERT EXPIRY",
                                            .category = WidgetCategory::useful,
                                            .symbol = "lock.shield",
                                            .blurb = "TLS certificate days remaining"},
                                           NetworkWidgetRules::cert());
}
