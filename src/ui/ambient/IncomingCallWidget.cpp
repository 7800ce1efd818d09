/*
 * Paints a title, a caller line and a trace row straight onto the widget, with two real buttons
 * laid out below them. The state lives in m_call: the poller's tick and the buttons' reset both
 * change it with a time from the same clock, then ask for a repaint. paintedHeight ties layout to
 * painting, as it reserves the room above the buttons and bounds what a tick repaints. The
 * blinking title is copied from two kept pictures, which are dropped when the widget is hidden.
 */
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

// Used both by paintedHeight and by paintEvent between the painted rows, so the two agree on where
// the buttons may start.
constexpr int rowGap = 6;
// Room around the title for its glow.
constexpr int glowMargin = 32;
const QString title = QStringLiteral("⚠ TRACE INCOMING");

} // namespace

IncomingCallWidget::IncomingCallWidget(const CyberTheme& theme, QWidget* parent)
    : IncomingCallWidget(
          theme, [] { return IncomingCall::Time::clock::now(); }, QRandomGenerator::global(), parent)
{
}

// m_clock has to stay declared before m_call: members are initialised in the order of their
// declaration, and m_call is built with the clock's first reading.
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
    // Spare height goes below the buttons, which keeps them right under the painted rows.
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

// Adds the title's height, two lines of the mono font and the two gaps between the three rows.
// With a title 20 high and lines of 15 that is 20 + 30 + 12 = 62. paintEvent stacks its rows to
// the same sum, so a row added there has to be added here too, or it would run under the buttons
// and miss the tick's repaint.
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
    // Only the painted rows change; the buttons below stay as they are.
    update(0, 0, width(), int(std::ceil(paintedHeight())));
}

void IncomingCallWidget::themeChanged()
{
    // The buttons hold their own colours and have to be told. The title needs no call, because
    // titlePicture finds the new alert colour in its key at the next paint.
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
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // those leave the bar as it is.
    if (!event->spontaneous())
        m_call.makeBar(m_clock());
}

void IncomingCallWidget::hideEvent(QHideEvent* event)
{
    CyberWidget::hideEvent(event);
    // Minimising the window also sends a hide event, but isVisible stays true then and the
    // pictures are kept.
    if (!isVisible()) {
        // Out of sight it keeps no pictures; the titles are drawn again when it shows.
        m_titleKey.clear();
        m_titleLit = {};
        m_titleDim = {};
    }
}

void IncomingCallWidget::schedule()
{
    m_poller->poll(IncomingCall::tickInterval, context().widgetsActive, {}, [this] { tick(); });
}

// Returns the lit or the dim title and draws it only if it is not there yet. The key joins width,
// pixel ratio and colour; when one of them changes both pictures go, so the one not asked for now
// cannot come back stale at the next blink.
const QPixmap& IncomingCallWidget::titlePicture(bool lit)
{
    const qreal dpr = devicePixelRatioF();
    const QColor alert = CyberTheme::color(theme().alert);
    const QString key = QStringLiteral("%1 %2 %3").arg(width()).arg(dpr).arg(alert.rgba());
    if (key != m_titleKey) {
        m_titleKey = key;
        m_titleLit = {};
        m_titleDim = {};
    }
    QPixmap& picture = lit ? m_titleLit : m_titleDim;
    if (!picture.isNull())
        return picture;
    const QFont big = titleFont();
    const QRectF titleRect(0, 0, width(), QFontMetricsF(big).height());
    // The margin is added on all four sides, and paintEvent places the picture at minus the margin
    // so that the text still starts at the widget's corner. A title 200 wide at ratio 2 gives a
    // picture (200 + 64) × 2 = 528 pixels wide.
    const QSizeF size = titleRect.size() + QSizeF(2 * glowMargin, 2 * glowMargin);
    picture = QPixmap((size * dpr).toSize());
    // Set before the painter opens, so that everything below is measured in the widget's units and
    // not in device pixels.
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(glowMargin, glowMargin);
    const auto drawTitle = [&](QPainter& painter) {
        painter.setFont(big);
        painter.setPen(alert);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    };
    // The glow goes down first, so that the sharp title lies on top of it.
    if (lit)
        NeonShadow::paint(p, titleRect.adjusted(-16, -16, 16, 16), 8, CyberTheme::color(theme().alert, 0.8), drawTitle);
    p.setOpacity(lit ? 1.0 : 0.35);
    drawTitle(p);
    return picture;
}

void IncomingCallWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor alert = CyberTheme::color(theme().alert);

    const QRectF titleRect(0, 0, width(), QFontMetricsF(titleFont()).height());
    p.drawPixmap(QPointF(-glowMargin, -glowMargin), titlePicture(m_call.blink));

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
    // Measured for the widest text and not the present one, so the bar's right end stays put as
    // the percentage gains digits.
    const double percentWidth = metrics.horizontalAdvance(QStringLiteral("100%"));
    p.setPen(CyberTheme::color(IncomingCall::stateColor(theme(), m_call.state)));
    p.drawText(QRectF(0, y, stateWidth + 1, line), Qt::AlignLeft | Qt::AlignVCenter, m_call.state);
    p.setPen(alert);
    p.drawText(QRectF(width() - percentWidth, y, percentWidth, line), Qt::AlignRight | Qt::AlignVCenter, percent);

    const double barLeft = stateWidth + 8;
    // The bar gets what the state and the percentage leave, with 8 on either side. With a width of
    // 300, a state of 60 and a percentage of 30 it starts at 68 and is 300 - 30 - 8 - 68 = 194
    // wide. On a narrow widget nothing may be left, and the bar is then not drawn.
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
