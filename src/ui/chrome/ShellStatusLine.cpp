/*
 * Lays out and paints a row of coloured text items, reading their values from the session and its
 * command tracker when they are needed instead of keeping copies. Model signals and the timer lead
 * to a new size hint and a repaint; items() then builds the texts, pieces() gives them their
 * places, and paintEvent() draws them. The timer is armed for one shot at a time, and only while
 * StatusLine::counting() accepts the tracker's running command.
 */
#include "ui/chrome/ShellStatusLine.h"

#include "core/app/StatusLine.h"
#include "core/shell/SessionContext.h"
#include "core/theme/ThemeStore.h"
#include "ui/chrome/ChromeTheme.h"
#include "ui/kit/ChromeStyle.h"

#include <QPainter>

namespace {

constexpr qreal kGap = 8;

QColor toneColor(const CyberTheme& theme, StatusLine::Tone tone)
{
    switch (tone) {
    case StatusLine::Tone::text:
        return CyberTheme::color(theme.fg, 0.75);
    case StatusLine::Tone::primary:
        return theme.primaryColor();
    case StatusLine::Tone::secondary:
        return theme.secondaryColor();
    case StatusLine::Tone::ok:
        return theme.okColor();
    case StatusLine::Tone::alert:
        return theme.alertColor();
    }
    return theme.fgColor();
}

} // namespace

ShellStatusLine::ShellStatusLine(ThemeStore& themes, SessionContext& session, QWidget* parent)
    : QWidget(parent), m_session(&session), m_theme(themes.theme())
{
    // fontMetrics() in the size hints reads the widget's own font, so it has to be the one the
    // items are drawn in.
    setFont(ChromeStyle::chrome());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Single shot, because each timeout measures the distance to the next second afresh; a
    // repeating timer would carry any lateness along.
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        updateGeometry(); // one more digit now and then
        update();
        scheduleTick();
    });
    ChromeTheme::keep(themes, this, m_theme);
    connect(&session, &SessionContext::sshHostChanged, this, &ShellStatusLine::refresh);
    connect(&session, &SessionContext::toastChanged, this, &ShellStatusLine::refresh);
    connect(&session.tracker(), &CommandTracker::runningChanged, this, &ShellStatusLine::refresh);
    connect(&session.tracker(), &CommandTracker::recordsChanged, this, &ShellStatusLine::refresh);
    refresh();
}

void ShellStatusLine::setToastFloats(bool floats)
{
    m_toastFloats = floats;
    refresh();
}

void ShellStatusLine::refresh()
{
    scheduleTick();
    updateGeometry();
    update();
}

void ShellStatusLine::scheduleTick()
{
    if (m_session && StatusLine::counting(m_session->tracker().running()))
        m_tick.start(StatusLine::msToNextSecond(QDateTime::currentDateTime()));
    else
        m_tick.stop();
}

QList<ChromeSegment> ShellStatusLine::items() const
{
    QList<ChromeSegment> row;
    if (!m_session)
        return row;
    const QFont& font = ChromeStyle::chrome();
    const auto add = [&](const std::optional<StatusLine::Item>& item) {
        if (item)
            row.append({item->text, font, toneColor(m_theme, item->tone), {}});
    };
    const CommandTracker& tracker = m_session->tracker();
    add(StatusLine::ssh(m_session->sshHost()));
    add(StatusLine::commandSlot(tracker.running(), tracker.last(), QDateTime::currentDateTime()));
    if (!m_toastFloats)
        add(StatusLine::toast(m_session->toast()));
    return row;
}

QList<ChromeSegment> ShellStatusLine::pieces() const
{
    QList<ChromeSegment> row = items();
    qreal x = 0;
    for (qsizetype i = 0; i < row.size(); ++i) {
        ChromeSegment& piece = row[i];
        const QFontMetricsF metrics(piece.font);
        if (i > 0)
            x += kGap;
        // The last item gives way when the bar is short of room.
        if (i == row.size() - 1)
            piece.text = metrics.elidedText(piece.text, Qt::ElideRight, std::max(0.0, width() - x));
        const qreal w = metrics.horizontalAdvance(piece.text) + 1;
        piece.rect = QRectF(x, 0, w, height());
        x += w;
    }
    return row;
}

// Must add up as pieces() does, gaps and the extra 1 included, or the last item could be elided at
// the very width asked for here; the sum is rounded up for the same reason.
QSize ShellStatusLine::sizeHint() const
{
    qreal w = 0;
    const QList<ChromeSegment> row = items();
    for (qsizetype i = 0; i < row.size(); ++i)
        w += (i ? kGap : 0) + QFontMetricsF(row[i].font).horizontalAdvance(row[i].text) + 1;
    return {int(std::ceil(w)), fontMetrics().height()};
}

// No width is claimed, so a layout can squeeze the line and the last item gets elided.
QSize ShellStatusLine::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ShellStatusLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    ChromeSegment::paint(p, pieces());
}
