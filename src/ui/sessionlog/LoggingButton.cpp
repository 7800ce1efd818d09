/*
 * Paints a chip with a glowing dot, the log's size and a stop hint, and toggles the log when
 * clicked. The log's changed signal runs refresh(), which sets visibility and tooltip and requests
 * a new layout and repaint; the label is built afresh from the log whenever it is needed.
 * sizeHint() and paintEvent() step through the same paddings, fonts and texts, so a change in one
 * must be matched in the other.
 */
#include "ui/sessionlog/LoggingButton.h"

#include "core/term/SessionLog.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/PlainToolTip.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 3;
constexpr int kSpacing = 5;
constexpr int kDot = 7;
constexpr qreal kGlowRadius = 3;
constexpr qreal kCorner = 4;
const QString kStop = QStringLiteral("\u25A0 Stop");

} // namespace

LoggingButton::LoggingButton(const CyberTheme& theme, SessionLog& log, QWidget* parent)
    : Keyless(parent), m_log(log), m_theme(theme)
{
    setCursor(Qt::PointingHandCursor);
    // The log is the connection's context object, so the connection ends if the log is destroyed
    // first.
    connect(this, &QAbstractButton::clicked, &m_log, [this] { m_log.toggle(); });
    connect(&m_log, &SessionLog::changed, this, &LoggingButton::refresh);
    refresh();
}

void LoggingButton::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    update();
}

QString LoggingButton::sizeText(qint64 bytes)
{
    // Negative sizes count as zero. SI units step by 1000, and the decimal sign follows the user's
    // locale.
    return QLocale().formattedDataSize(std::max<qint64>(0, bytes), 1, QLocale::DataSizeSIFormat);
}

QString LoggingButton::label() const
{
    return QStringLiteral("LOGGING \u00B7 ") + sizeText(m_log.sizeBytes());
}

void LoggingButton::refresh()
{
    setVisible(m_log.enabled());
    setToolTip(m_log.enabled() ? plainToolTip(QStringLiteral("Logging to ") + m_log.currentPath() +
                                              QStringLiteral(" \u2014 click to stop (Ctrl+Shift+L)"))
                               : QString());
    // The label's width changes with the size text, so the layout has to ask for sizeHint() again
    // before the repaint.
    updateGeometry();
    update();
}

QFont LoggingButton::labelFont() const
{
    return ChromeStyle::mono(11, QFont::DemiBold);
}

QFont LoggingButton::stopFont() const
{
    return ChromeStyle::mono(10);
}

QSize LoggingButton::sizeHint() const
{
    const QFontMetrics labelMetrics(labelFont());
    const QFontMetrics stopMetrics(stopFont());
    // The extra pixel matches the slack paintEvent() gives the label's rectangle, where the width
    // is measured in fractions.
    const int width = kPadX + kDot + kSpacing + labelMetrics.horizontalAdvance(label()) + 1 + kSpacing +
                      stopMetrics.horizontalAdvance(kStop) + kPadX;
    const int height = std::max({kDot, labelMetrics.height(), stopMetrics.height()}) + 2 * kPadY;
    return {width, height};
}

void LoggingButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ok = m_theme.okColor();
    // The half-pixel inset puts the one-pixel pen on whole pixels and keeps it inside the widget:
    // a width of 100 runs from 0.5 to 99.5.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, kCorner, kCorner);
    p.setPen(QPen(ok, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    const qreal midY = height() / 2.0;
    qreal x = kPadX;
    const QPointF centre(x + kDot / 2.0, midY);
    QColor glow = ok;
    glow.setAlphaF(0.8f);
    // The radius is 3.5 + 3 = 6.5, so the stop at 0.5 lies 3.25 from the centre, just under the
    // dot's edge. The visible glow thus starts at the dot and fades outwards.
    QRadialGradient gradient(centre, kDot / 2.0 + kGlowRadius);
    gradient.setColorAt(0.5, glow);
    gradient.setColorAt(1.0, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, kDot / 2.0 + kGlowRadius, kDot / 2.0 + kGlowRadius);
    p.setBrush(ok);
    p.drawEllipse(centre, kDot / 2.0, kDot / 2.0);
    x += kDot + kSpacing;

    p.setPen(ok);
    p.setFont(labelFont());
    const QString text = label();
    const QFontMetricsF labelMetrics(labelFont());
    p.drawText(QRectF(x, 0, labelMetrics.horizontalAdvance(text) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text);
    x += labelMetrics.horizontalAdvance(text) + kSpacing;

    // The opacity applies to whatever is painted afterwards, so the dimmer stop text comes last.
    p.setOpacity(0.8);
    p.setFont(stopFont());
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, kStop);
}
