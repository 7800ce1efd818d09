#include "ui/ambient/IncomingCallWidget.h"

#include "ui/kit/OutlineButton.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/LinearProgress.h"
#include "ui/widgetkit/Poller.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int rowGap = 6;
const QString title = QStringLiteral("⚠ TRACE INCOMING");

} // namespace

IncomingCallWidget::IncomingCallWidget(const CyberTheme& theme, QWidget* parent)
    : IncomingCallWidget(
          theme, [] { return IncomingCall::Time::clock::now(); }, QRandomGenerator::global(), parent)
{
}

IncomingCallWidget::IncomingCallWidget(const CyberTheme& theme, Clock clock, QRandomGenerator* random, QWidget* parent)
    : CyberWidget(theme, parent), m_clock(std::move(clock)), m_call(m_clock(), random), m_poller(new Poller(this))
{
    m_answer = outlined(QStringLiteral("Answer"), QStringLiteral("phone.fill"), CyberTheme::color(theme.ok),
                        [this] { reset(IncomingCall::answered); });
    m_decline = outlined(QStringLiteral("Decline"), QStringLiteral("phone.down.fill"), CyberTheme::color(theme.alert),
                         [this] { reset(IncomingCall::declined); });
    for (OutlineButton* button : {m_answer, m_decline})
        button->setFont(WidgetFonts::mono());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowGap);
    // The title, the caller and the trace row are painted into the space above the buttons.
    column->addSpacing(int(std::ceil(paintedHeight())));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_answer);
    buttons->addWidget(m_decline);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    schedule();
}

QFont IncomingCallWidget::titleFont() const
{
    QFont font = WidgetFonts::mono();
    font.setPointSize(16);
    font.setWeight(QFont::Black);
    return font;
}

double IncomingCallWidget::paintedHeight() const
{
    return QFontMetricsF(titleFont()).height() + 2 * QFontMetricsF(WidgetFonts::mono()).height() + 2 * rowGap;
}

void IncomingCallWidget::reset(const QString& state)
{
    m_call.reset(state, m_clock());
    update();
}

void IncomingCallWidget::tick()
{
    m_call.tick(m_clock());
    update();
}

void IncomingCallWidget::themeChanged()
{
    m_answer->setColor(CyberTheme::color(theme().ok));
    m_decline->setColor(CyberTheme::color(theme().alert));
    update();
}

void IncomingCallWidget::contextChanged()
{
    schedule();
}

void IncomingCallWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    if (!event->spontaneous())
        m_call.makeBar(m_clock());
}

void IncomingCallWidget::schedule()
{
    m_poller->poll(IncomingCall::tickInterval, context().widgetsActive, {}, [this] { tick(); });
}

void IncomingCallWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor alert = CyberTheme::color(theme().alert);

    const QFont big = titleFont();
    const QRectF titleRect(0, 0, width(), QFontMetricsF(big).height());
    const auto drawTitle = [&](QPainter& painter) {
        painter.setFont(big);
        painter.setPen(alert);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    };
    if (m_call.blink)
        m_glow.paint(p, titleRect.adjusted(-16, -16, 16, 16), 8, CyberTheme::color(theme().alert, 0.8), drawTitle);
    p.setOpacity(m_call.blink ? 1.0 : 0.35);
    drawTitle(p);
    p.setOpacity(1);

    const QFont mono = WidgetFonts::mono();
    const QFontMetricsF metrics(mono);
    p.setFont(mono);
    p.setPen(CyberTheme::color(theme().fg));
    const double line = metrics.height();
    const QRectF callerRect(0, titleRect.bottom() + rowGap, width(), line);
    p.drawText(callerRect, Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(QStringLiteral("CALLER  ") + m_call.caller, Qt::ElideRight, width()));

    const double y = callerRect.bottom() + rowGap;
    const QString percent = m_call.percent();
    const double stateWidth = metrics.horizontalAdvance(m_call.state);
    const double percentWidth = metrics.horizontalAdvance(QStringLiteral("100%"));
    p.setPen(CyberTheme::color(IncomingCall::stateColor(theme(), m_call.state)));
    p.drawText(QRectF(0, y, stateWidth + 1, line), Qt::AlignLeft | Qt::AlignVCenter, m_call.state);
    p.setPen(alert);
    p.drawText(QRectF(width() - percentWidth, y, percentWidth, line), Qt::AlignRight | Qt::AlignVCenter, percent);

    const double barLeft = stateWidth + 8;
    const double barWidth = width() - percentWidth - 8 - barLeft;
    if (barWidth > 0)
        LinearProgress::paint(p, QRectF(barLeft, y, barWidth, line), m_call.progress, alert,
                              CyberTheme::color(theme().alert, 0.25));
}

WidgetKindRow IncomingCallWidget::kindRow()
{
    return widgetKindRow<IncomingCallWidget>({.id = "call",
                                              .title = "TRACE INCOMING",
                                              .category = WidgetCategory::fun,
                                              .symbol = "phone.arrow.down.left",
                                              .blurb = "Fake 'trace incoming' alert"});
}
