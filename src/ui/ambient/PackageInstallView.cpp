/*
 * Draws a package queue as a list of rows that slides up to keep the newest at the bottom. The
 * view holds its own copy of the queue, replaced through setQueue, which then lets follow decide
 * between sliding and jumping to the new place. Both ways end in m_offset, the top of the first
 * row, from which paintEvent stacks the rows downwards. The queue's numbers are only read here;
 * nothing in the view advances them.
 */
#include "ui/ambient/PackageInstallView.h"

#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/LinearProgress.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kSpacing = 6;
constexpr double kMinNameWidth = 60;
constexpr double kPercentWidth = 34;
constexpr int kSlideMs = 800;

} // namespace

PackageInstallView::PackageInstallView(const CyberTheme& theme, const PackageQueue& queue, const QColor& tint,
                                       double rowHeight, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_queue(queue), m_tint(tint), m_rowHeight(rowHeight)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::InOutQuad);
    // While the slide runs it is what moves m_offset; painting needs to know nothing of the
    // animation.
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = value.toDouble();
        update();
    });
    follow(false);
}

void PackageInstallView::setTheme(const CyberTheme& theme, const QColor& tint)
{
    m_theme = theme;
    m_tint = tint;
    update();
}

void PackageInstallView::setQueue(const PackageQueue& queue)
{
    m_queue = queue;
    // A view that is not visible jumps to its place, so no slide is left to play when it appears.
    follow(isVisible());
    update();
}

double PackageInstallView::targetOffset() const
{
    // With a height of 100 and 8 rows of 20 this gives 100 - 160 = -60, which puts the last row on
    // the bottom edge. With 3 rows it would be 40, and the cap at 0 keeps the list at the top.
    return std::min(height() - m_rowHeight * double(m_queue.lines.size()), 0.0);
}

// Moves the list to its target, sliding only when asked to and when the last line is a new one. An
// empty queue counts as id -1, the value m_lastID starts with.
void PackageInstallView::follow(bool animated)
{
    const qint64 lastID = m_queue.lines.isEmpty() ? -1 : m_queue.lines.last().id;
    const double target = targetOffset();
    // Updates that only change progress arrive during a slide; without this return they would stop
    // it and make the list jump.
    if (lastID == m_lastID && m_slide.state() == QAbstractAnimation::Running)
        return;
    const bool newLine = lastID != m_lastID;
    m_lastID = lastID;
    m_slide.stop();
    if (animated && newLine && target != m_offset) {
        // Starts from where the list is now, so a line that arrives in the middle of a slide
        // continues the movement without a jump.
        m_slide.setStartValue(m_offset);
        m_slide.setEndValue(target);
        m_slide.start();
    } else {
        m_offset = target;
    }
}

void PackageInstallView::resizeEvent(QResizeEvent*)
{
    // The target depends on the height, so the end value of a running slide is out of date after a
    // resize.
    m_slide.stop();
    m_offset = targetOffset();
}

QString PackageInstallView::nameText(const PackageQueue::Line& line)
{
    return line.pkg.name + u'@' + line.pkg.version;
}

// The order of the tests matters: done wins over a delay, and a delay over the percentage. The
// duration is rounded, 46.6 to "47s", but the percentage is cut, so 0.999 reads "99%" and a bar
// that is not full does not claim 100%.
QString PackageInstallView::stateText(const PackageQueue::Line& line)
{
    if (line.isDone)
        return QStringLiteral("done  %1s").arg(qlonglong(std::llround(line.pkg.duration)));
    if (line.startDelay > 0)
        return QStringLiteral("wait");
    return QString::number(qlonglong(std::floor(line.bar.value * 100))) + u'%';
}

void PackageInstallView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(rect());
    const QFont font = WidgetFonts::mono();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const double width = this->width();
    double top = m_offset;
    for (const PackageQueue::Line& line : m_queue.lines) {
        const QRectF row(0, top, width, m_rowHeight);
        // Moved on before the test below, so that skipped rows still take up their height.
        top += m_rowHeight;
        if (row.bottom() < 0 || row.top() > height())
            continue;
        // Negative widths, which a narrow view can give, count as 0 here.
        const auto text = [&](double x, double w, const QString& s, const QColor& color, Qt::Alignment align) {
            painter.setPen(color);
            painter.drawText(QRectF(x, row.top(), std::max(w, 0.0), row.height()), align | Qt::AlignVCenter,
                             metrics.elidedText(s, Qt::ElideRight, std::max(w, 0.0)));
        };
        const QString name = nameText(line);
        const QString state = stateText(line);
        if (line.isDone) {
            const QString mark = QStringLiteral("✓");
            const double markWidth = metrics.horizontalAdvance(mark);
            text(0, markWidth, mark, m_theme.okColor(), Qt::AlignLeft);
            const double stateWidth = metrics.horizontalAdvance(state);
            const double nameLeft = markWidth + kSpacing;
            const double nameWidth = width - nameLeft - stateWidth - kSpacing - 4;
            text(nameLeft, nameWidth, name, CyberTheme::color(m_theme.ok, 0.85), Qt::AlignLeft);
            text(width - stateWidth, stateWidth, state, CyberTheme::color(m_theme.ok, 0.7), Qt::AlignLeft);
            continue;
        }
        const QString mark = QStringLiteral("↓");
        const double markWidth = metrics.horizontalAdvance(mark);
        text(0, markWidth, mark, m_theme.secondaryColor(), Qt::AlignLeft);
        const double nameLeft = markWidth + kSpacing;
        // What the name and the bar share. With a width of 300 and a mark of 10, nameLeft is 16
        // and the room 300 - 16 - 34 - 12 = 238. A name of 100 keeps its width and the bar gets
        // 138; a name of 200 is cut to 0.6 × 238 = 142.8.
        const double room = width - nameLeft - kPercentWidth - 2 * kSpacing;
        // The name takes what it needs, at least 60, and leaves the bar a fair share.
        const double nameWidth =
            std::max(kMinNameWidth, std::min(metrics.horizontalAdvance(name), std::max(room * 0.6, kMinNameWidth)));
        text(nameLeft, nameWidth, name, m_theme.fgColor(), Qt::AlignLeft);
        const double barLeft = nameLeft + nameWidth + kSpacing;
        const double barWidth = width - kPercentWidth - kSpacing - barLeft;
        LinearProgress::paint(painter, QRectF(barLeft, row.top(), barWidth, row.height()), line.bar.value, m_tint,
                              CyberTheme::color(m_theme.fg, 0.15));
        // The percentage has a fixed column, so the bars of all unfinished rows end at the same
        // place whatever their number of digits.
        text(width - kPercentWidth, kPercentWidth, state, m_theme.okColor(), Qt::AlignRight);
    }
}
