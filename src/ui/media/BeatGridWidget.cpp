#include "ui/media/BeatGridWidget.h"

#include "core/media/MediaWidgetRules.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/ThemedPopup.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

std::optional<QString> setting(const WidgetConfig& config, const QString& key)
{
    const auto found = config.constFind(key);
    return found == config.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

constexpr int kSpacing = 4;

} // namespace

// The sixteen cells, four to a row, the playhead's lit up by the pulse.
class BeatGridWidget::Grid : public QWidget {
public:
    explicit Grid(BeatGridWidget* owner) : QWidget(owner), m_owner(owner)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    qreal cellHeight() const { return 18 * m_owner->context().widgetPanelScale; }
    QSize sizeHint() const override
    {
        const int rows = BeatGridConfig::stepCount / BeatGridConfig::columns;
        return {4 * 10 + 3 * kSpacing, int(std::ceil(rows * cellHeight() + (rows - 1) * kSpacing)) + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using namespace BeatGridConfig;
        const CyberTheme& theme = m_owner->theme();
        const int step = m_owner->m_playhead.step;
        const double pulseNow = pulse(m_owner->m_playhead.peak, peakThreshold);
        const qreal w = (width() - (columns - 1) * kSpacing) / qreal(columns);
        const qreal h = cellHeight();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The playhead last, so its glow lies over its neighbours.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < stepCount; ++i) {
                const bool on = i == step;
                if (on != (pass == 1))
                    continue;
                const bool trail = isTrail(i, step);
                QRectF cell(qreal(i % columns) * (w + kSpacing), 1 + qreal(i / columns) * (h + kSpacing), w, h);
                if (on) {
                    const qreal grow = 1 + 0.08 * pulseNow;
                    const QPointF centre = cell.center();
                    cell.setSize(cell.size() * grow);
                    cell.moveCenter(centre);
                    // The glow: a few widening strokes fading out, as deep as the pulse is strong.
                    const qreal radius = 4 + 4 * pulseNow;
                    const qreal glow = 0.35 + 0.45 * pulseNow;
                    for (int ring = 1; ring <= 4; ++ring) {
                        const qreal spread = radius * ring / 4.0;
                        p.setPen(
                            QPen(ChromeStyle::faded(theme.primaryColor(), glow * 0.25 * (1 - (ring - 1) / 4.0)), 1.5));
                        p.setBrush(Qt::NoBrush);
                        p.drawRoundedRect(cell.adjusted(-spread, -spread, spread, spread), 3 + spread, 3 + spread);
                    }
                }
                p.setBrush(m_owner->cellColor(on, trail, pulseNow));
                p.setPen(on ? QPen(theme.primaryColor(), 1.5) : QPen(ChromeStyle::faded(theme.fgColor(), 0.15), 0.5));
                p.drawRoundedRect(cell, 3, 3);
            }
        }
    }

private:
    BeatGridWidget* m_owner;
};

BeatGridWidget::BeatGridWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_title(new QLabel(QStringLiteral("BEAT GRID"))), m_status(new QLabel),
      m_grid(new Grid(this)), m_tempo(new OutlineButton(QString(), QString(), theme.primaryColor())),
      m_tempoMenu(new QMenu(this)), m_audio(new OutlineButton(QString(), QString(), theme.primaryColor())),
      m_audioMenu(new QMenu(this)), m_step(new QLabel), m_note(new QLabel), m_ticker(this)
{
    m_tempo->setParent(this);
    m_audio->setParent(this);
    m_tempo->setToolTip(QStringLiteral("BPM"));
    m_audio->setToolTip(QStringLiteral("Audio"));
    m_tempo->setMaximumWidth(100);
    m_audio->setMaximumWidth(120);
    m_tempo->setMenu(m_tempoMenu);
    m_audio->setMenu(m_audioMenu);
    auto* tempos = new QActionGroup(m_tempoMenu);
    for (const int preset : BeatGridConfig::presets) {
        QAction* item = m_tempoMenu->addAction(QStringLiteral("%1 BPM").arg(preset));
        item->setCheckable(true);
        item->setData(preset);
        tempos->addAction(item);
        connect(item, &QAction::triggered, this, [this, preset] { chooseTempo(preset); });
    }
    auto* modes = new QActionGroup(m_audioMenu);
    for (const auto& [title, mode] :
         {std::pair{"AUDIO AUTO", BeatGridConfig::audioAuto}, std::pair{"METRONOME", BeatGridConfig::audioOff}}) {
        QAction* item = m_audioMenu->addAction(QString::fromUtf8(title));
        item->setCheckable(true);
        item->setData(mode);
        modes->addAction(item);
        connect(item, &QAction::triggered, this, [this, mode] { chooseAudio(mode); });
    }
    for (QLabel* label : {m_title, m_status, m_step, m_note})
        label->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(m_status, 0, Qt::AlignBaseline);
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    controls->addWidget(m_tempo, 0, Qt::AlignVCenter);
    controls->addWidget(m_audio, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    controls->addWidget(m_step, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(m_grid);
    column->addLayout(controls);
    column->addWidget(m_note);
    column->addStretch(1);

    refresh();
}

BeatGridWidget::~BeatGridWidget()
{
    if (m_shown)
        demand(false, true);
}

int BeatGridWidget::bpm() const
{
    return BeatGridConfig::bpm(setting(context().widgetConfig, BeatGridConfig::bpmKey));
}

QString BeatGridWidget::audioMode() const
{
    return BeatGridConfig::audioMode(setting(context().widgetConfig, BeatGridConfig::audioKey));
}

QString BeatGridWidget::sourceState() const
{
    // Without a shared source (outside the program) the grid is a plain metronome.
    return m_viz ? m_viz->state() : AudioViz::off;
}

QString BeatGridWidget::statusLabel() const
{
    return BeatGridConfig::status(audioMode(), sourceState(), bpm()).label;
}

QColor BeatGridWidget::statusColor() const
{
    switch (BeatGridConfig::status(audioMode(), sourceState(), bpm()).tone) {
    case BeatGridConfig::Tone::ok:
        return theme().okColor();
    case BeatGridConfig::Tone::alert:
        return theme().alertColor();
    case BeatGridConfig::Tone::secondary:
        break;
    }
    return theme().secondaryColor();
}

QString BeatGridWidget::stepText() const
{
    return BeatGridConfig::stepCounter(m_playhead.step);
}

QColor BeatGridWidget::cellColor(bool on, bool trail, double pulse) const
{
    if (on)
        return ChromeStyle::faded(theme().primaryColor(), 0.55 + 0.4 * pulse);
    if (trail)
        return ChromeStyle::faded(theme().secondaryColor(), 0.25);
    return ChromeStyle::faded(theme().fgColor(), 0.08);
}

void BeatGridWidget::tick()
{
    static const AudioViz::Levels none;
    m_playhead = BeatGridConfig::tick(m_playhead, bpm(), audioMode(), sourceState(), m_viz ? m_viz->bands() : none,
                                      m_viz ? m_viz->systemBands() : none);
    m_audioNote = BeatGridConfig::note(audioMode(), sourceState());
    refresh();
}

void BeatGridWidget::chooseTempo(int tempo)
{
    context().widgetSetConfig(BeatGridConfig::bpmKey, BeatGridConfig::store(tempo));
}

void BeatGridWidget::chooseAudio(const QString& mode)
{
    context().widgetSetConfig(BeatGridConfig::audioKey, mode);
    // The choice counts at once, before the slot's settings come back.
    demand(m_active && mode == BeatGridConfig::audioAuto);
}

void BeatGridWidget::demand(bool wants, bool leaving)
{
    AudioViz* source = viz();
    if (!source)
        return;
    const EQAudio::Plan plan = source->eqDemand(m_clientID, wants);
    if (plan == EQAudio::Plan::start && !leaving)
        source->startSystem();
    else if (plan == EQAudio::Plan::stop)
        source->stop();
}

void BeatGridWidget::refresh()
{
    const CyberTheme& t = theme();
    const double scale = context().widgetPanelScale;
    m_title->setFont(ChromeStyle::mono(10 * scale, QFont::Bold));
    ChromeStyle::setTextColor(m_title, t.secondaryColor());
    m_status->setFont(ChromeStyle::mono(10 * scale, QFont::DemiBold));
    m_status->setText(statusLabel());
    ChromeStyle::setTextColor(m_status, statusColor());

    const int tempo = bpm();
    m_tempo->setTitle(QStringLiteral("%1 BPM").arg(tempo));
    m_tempo->setColor(t.primaryColor());
    for (QAction* item : m_tempoMenu->actions())
        item->setChecked(item->data().toInt() == tempo);
    const QString mode = audioMode();
    m_audio->setTitle(mode == BeatGridConfig::audioOff ? QStringLiteral("METRONOME") : QStringLiteral("AUDIO AUTO"));
    m_audio->setColor(t.primaryColor());
    for (QAction* item : m_audioMenu->actions())
        item->setChecked(item->data().toString() == mode);
    ThemedPopup::style(m_tempoMenu, t);
    ThemedPopup::style(m_audioMenu, t);

    m_step->setFont(ChromeStyle::mono(10 * scale));
    m_step->setText(stepText());
    ChromeStyle::setTextColor(m_step, ChromeStyle::faded(t.fgColor(), 0.55));
    const QFont noteFont = ChromeStyle::mono(9 * scale);
    m_note->setFont(noteFont);
    m_note->setMaximumHeight(int(std::ceil(QFontMetricsF(noteFont).lineSpacing() * 2)));
    m_note->setText(m_audioNote);
    m_note->setVisible(!m_audioNote.isEmpty());
    ChromeStyle::setTextColor(m_note, ChromeStyle::faded(t.fgColor(), 0.45));
    m_grid->updateGeometry();
    m_grid->update();
}

void BeatGridWidget::schedule()
{
    m_ticker.poll(BeatGridConfig::tickSeconds, m_active, QString(), [this] { tick(); });
}

void BeatGridWidget::themeChanged()
{
    refresh();
}

void BeatGridWidget::contextChanged()
{
    const bool active = context().widgetsActive;
    AudioViz* source = context().services.eqShared;
    if (source != m_viz.data()) {
        // A different shared source: leave the old one, and join the new one as if just shown.
        if (m_shown && m_viz)
            demand(false, true);
        if (m_viz)
            disconnect(m_viz, nullptr, this, nullptr);
        m_viz = source;
        // The label and its colour follow the source's state even between ticks.
        if (m_viz)
            connect(m_viz, &AudioViz::stateChanged, this, &BeatGridWidget::refresh);
        m_active = active;
        if (m_shown)
            demand(m_active && audioMode() == BeatGridConfig::audioAuto);
    } else if (active != m_active) {
        m_active = active;
        if (m_shown)
            demand(m_active && audioMode() == BeatGridConfig::audioAuto);
    }
    schedule();
    refresh();
}

void BeatGridWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_active = context().widgetsActive;
    demand(m_active && audioMode() == BeatGridConfig::audioAuto);
    schedule();
}

void BeatGridWidget::hideEvent(QHideEvent* event)
{
    if (m_shown) {
        m_shown = false;
        demand(false, true);
    }
    CyberWidget::hideEvent(event);
}

WidgetKindRow BeatGridWidget::kindRow()
{
    return widgetKindRow<BeatGridWidget>({.id = "beatgrid",
                                          .title = "BEAT GRID",
                                          .category = WidgetCategory::fun,
                                          .symbol = "metronome",
                                          .blurb = "Step sequencer: BPM metronome + optional shared audio peak"},
                                         MediaWidgetRules::beatgrid());
}
