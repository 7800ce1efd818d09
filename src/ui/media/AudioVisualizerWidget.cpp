/*
 * Draws level bars from an audio source that is either off, recording the microphone or playing a
 * demo. The buttons change the source, and its stateChanged signal updates the header and decides
 * whether the demo timer runs; bandsChanged only repaints the bars. Microphone levels arrive
 * through that signal by themselves, whereas the demo moves only when the timer here ticks it.
 * Hiding the widget or losing the active context stops the source.
 */
#include "ui/media/AudioVisualizerWidget.h"

#include "core/base/TimelineEpoch.h"
#include "core/drawer/ScreenLockMonitor.h"
#include "core/media/NowPlaying.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QString kDenied = QStringLiteral("Microphone access denied. The sound server refused to record the "
                                       "default input — or use Demo.");

// The demo beats while the slot's players' model says a track plays; read when asked, since the context
// arrives after the source is made.
AudioViz::Sources ownSources(const CyberWidget* widget)
{
    AudioViz::Sources sources = AudioViz::platformSources();
    sources.trackPlaying = [widget] {
        // Without a players' model in the context this counts as nothing playing.
        const NowPlaying* players = widget->context().services.nowPlaying;
        return players && players->isPlaying();
    };
    return sources;
}

} // namespace

class AudioVisualizerWidget::Bars : public QWidget {
public:
    explicit Bars(AudioVisualizerWidget* owner) : QWidget(owner), m_owner(owner)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override { return {280, 120}; }
    QSize minimumSizeHint() const override { return {0, 20}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CyberTheme& theme = m_owner->theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The gradient spans the canvas, not each bar, so colour tells height: a low bar stays
        // near the primary colour and only a full one reaches the secondary.
        QLinearGradient fill(QPointF(0, height()), QPointF(0, 0));
        fill.setColorAt(0, theme.primaryColor());
        fill.setColorAt(1, theme.secondaryColor());
        p.setBrush(fill);
        for (const QRectF& bar : barRects(m_owner->m_viz->bands(), QSizeF(size())))
            p.drawRect(bar);
    }

private:
    AudioVisualizerWidget* m_owner;
};

AudioVisualizerWidget::AudioVisualizerWidget(const CyberTheme& theme, QWidget* parent)
    : AudioVisualizerWidget(theme, std::make_unique<ScreenLockMonitor>(nullptr), parent)
{
}

// The source is built on the monitor while `lock` still owns it; moving the pointer into m_ownLock
// afterwards leaves the monitor at the same address, so the source's reference holds. `this` is
// passed before the base class exists, which works because ownSources only stores it in a
// callback; that callback must not run until construction is done.
AudioVisualizerWidget::AudioVisualizerWidget(const CyberTheme& theme, std::unique_ptr<ScreenLockMonitor> lock,
                                             QWidget* parent)
    : AudioVisualizerWidget(theme, std::make_unique<AudioViz>(*lock, ownSources(this)), parent)
{
    m_ownLock = std::move(lock);
}

AudioVisualizerWidget::AudioVisualizerWidget(const CyberTheme& theme, std::unique_ptr<AudioViz> viz, QWidget* parent)
    : CyberWidget(theme, parent), m_viz(std::move(viz)), m_demo(this)
{
    m_stop = new OutlineButton(QStringLiteral("Stop"), QStringLiteral("stop.fill"), theme.alertColor(),
                               [this] { m_viz->stop(); });
    m_startMic = new OutlineButton(QStringLiteral("Start Mic"), QStringLiteral("mic"), theme.okColor(),
                                   [this] { m_viz->startMic(); });
    m_demoButton =
        new OutlineButton(QStringLiteral("Demo"), QStringLiteral("waveform"), theme.secondaryColor(), [this] {
            // Stop comes first: called after setState it would end the demo just chosen.
            m_viz->stop();
            m_viz->setState(AudioViz::demo);
        });
    m_mode = new QLabel;
    m_mode->setFont(ChromeStyle::mono(10));
    m_mode->setTextFormat(Qt::PlainText);
    m_status = new QLabel;
    m_status->setFont(ChromeStyle::mono(10));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_bars = new Bars(this);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    header->addWidget(m_stop, 0, Qt::AlignVCenter);
    header->addWidget(m_startMic, 0, Qt::AlignVCenter);
    header->addWidget(m_demoButton, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_mode, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(header);
    column->addWidget(m_status);
    column->addWidget(m_bars, 1);

    // Both are needed on a state change: refresh for the buttons and texts, schedule because the
    // timer depends on the state being demo.
    connect(m_viz.get(), &AudioViz::stateChanged, this, [this] {
        refresh();
        schedule();
    });
    connect(m_viz.get(), &AudioViz::bandsChanged, m_bars, qOverload<>(&QWidget::update));
    refresh();
    schedule();
}

// Defined here, where ScreenLockMonitor is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
AudioVisualizerWidget::~AudioVisualizerWidget() = default;

QList<OutlineButton*> AudioVisualizerWidget::buttons() const
{
    QList<OutlineButton*> shown;
    // isHidden asks only whether the button itself was hidden, so the answer holds even before the
    // panel is on screen, when isVisible would be false for each button.
    for (OutlineButton* button : {m_stop, m_startMic, m_demoButton})
        if (!button->isHidden())
            shown << button;
    return shown;
}

QString AudioVisualizerWidget::modeText() const
{
    return m_mode->text();
}

QString AudioVisualizerWidget::statusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

QList<QRectF> AudioVisualizerWidget::barRects(const AudioViz::Levels& bands, QSizeF size)
{
    QList<QRectF> bars;
    // Also keeps the slot width below from dividing by zero.
    if (bands.isEmpty())
        return bars;
    const qreal slot = size.width() / qreal(bands.size());
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const qreal h = std::max(size.height() * qreal(bands[i]), 2.0);
        bars << QRectF(slot * qreal(i) + 1, size.height() - h, slot - 2, h);
    }
    return bars;
}

void AudioVisualizerWidget::refresh()
{
    const CyberTheme& t = theme();
    const QString& state = m_viz->state();
    const bool running = state == AudioViz::mic || state == AudioViz::demo;
    m_stop->setColor(t.alertColor());
    m_startMic->setColor(t.okColor());
    m_demoButton->setColor(t.secondaryColor());
    m_stop->setVisible(running);
    m_startMic->setVisible(!running);
    m_demoButton->setVisible(!running);

    if (state == AudioViz::mic) {
        m_mode->setText(QStringLiteral("● MIC"));
        ChromeStyle::setTextColor(m_mode, t.alertColor());
    } else {
        m_mode->setText(state == AudioViz::demo ? QStringLiteral("◆ DEMO (no mic)") : QStringLiteral("○ OFF"));
        ChromeStyle::setTextColor(m_mode, ChromeStyle::faded(t.fgColor(), 0.6));
    }

    // The short texts are the running and idle states; the long ones say what went wrong.
    QString status;
    // Denied is tested first because it has its own longer text. Otherwise length decides: a state
    // of seven or more characters is shown as it stands, a shorter one leaves the line empty. A
    // new idle or running state must therefore stay under seven characters, or it would appear
    // here as an error.
    if (state == AudioViz::denied)
        status = kDenied;
    else if (state.size() >= 7)
        status = state;
    m_status->setText(status);
    // Hiding the empty line gives its height to the bars.
    m_status->setVisible(!status.isEmpty());
    ChromeStyle::setTextColor(m_status, t.alertColor());
    m_bars->update();
}

// Sets the demo timer to match the present state and context, so it must be called after either
// changes. The timer ticks about 30 times a second and passes the current timeline time, so the
// animation follows the clock and not the number of ticks.
void AudioVisualizerWidget::schedule()
{
    const bool run = context().widgetsActive && m_viz->state() == AudioViz::demo;
    m_demo.poll(1.0 / 30.0, run, QString(), [this] { m_viz->tickDemo(timelineSeconds()); });
}

void AudioVisualizerWidget::themeChanged()
{
    refresh();
}

void AudioVisualizerWidget::contextChanged()
{
    if (!context().widgetsActive)
        m_viz->stop();
    // Runs in both directions: it ends the ticks when the slot goes inactive and checks again when
    // it turns active.
    schedule();
}

void AudioVisualizerWidget::hideEvent(QHideEvent* event)
{
    // The timer is not touched here; it follows from the source's state change through schedule().
    m_viz->stop();
    CyberWidget::hideEvent(event);
}

WidgetKindRow AudioVisualizerWidget::kindRow()
{
    return widgetKindRow<AudioVisualizerWidget>({.id = "audio",
                                                 .title = "AUDIO VISUALIZER",
                                                 .category = WidgetCategory::eyeCandy,
                                                 .symbol = "waveform",
                                                 .blurb = "Mic level bars, or demo mode"});
}
