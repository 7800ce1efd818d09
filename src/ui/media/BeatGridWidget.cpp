#include "ui/media/BeatGridWidget.h"

#include "core/media/MediaWidgetRules.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/ThemedPopup.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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

    // Row `row` of cells, in the grid's coordinates.
    QRectF rowRect(int row) const
    {
        return {0, cellRect(row * BeatGridConfig::columns).top(), qreal(width()), cellHeight()};
    }

    // What the last paint showed: the playhead and its pulse.
    std::pair<int, double> shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using namespace BeatGridConfig;
        const int step = m_owner->m_playhead.step;
        const double pulseNow = pulse(m_owner->m_playhead.peak, peakThreshold);
        m_shown = {step, pulseNow};
        QPainter p(this);
        // Cells off the playhead look the same from frame to frame: copied from a layer of idle and one of
        // trail cells instead of drawn again.
        const qreal ratio = devicePixelRatioF();
        const Layers& layers = cachedLayers();
        for (int i = 0; i < stepCount; ++i) {
            if (i == step)
                continue;
            const QRect box = cellRect(i).adjusted(-1, -1, 1, 1).toAlignedRect();
            const QRect source = QRectF(QPointF(box.topLeft()) * ratio, QSizeF(box.size()) * ratio).toRect();
            p.drawPixmap(box.topLeft(), isTrail(i, step) ? layers.trail : layers.idle, source);
        }
        // The playhead last, so its glow lies over its neighbours.
        const Sprite& head = playhead(cellRect(step), pulseNow);
        p.drawPixmap(head.at, head.picture);
    }

private:
    struct Layers {
        QPixmap idle;
        QPixmap trail;
        QSize size;
        qreal ratio = 0;
        qreal cellHeight = 0;
        QColor fg;
        QColor secondary;
    };

    QRectF cellRect(int i) const
    {
        using BeatGridConfig::columns;
        const qreal w = (width() - (columns - 1) * kSpacing) / qreal(columns);
        const qreal h = cellHeight();
        return {qreal(i % columns) * (w + kSpacing), 1 + qreal(i / columns) * (h + kSpacing), w, h};
    }

    // Every cell as it looks off the playhead, once as idle and once as trail; made again only when the
    // size, the scale or the colours change.
    const Layers& cachedLayers()
    {
        const CyberTheme& theme = m_owner->theme();
        const qreal ratio = devicePixelRatioF();
        if (m_layers.size == size() && m_layers.ratio == ratio && m_layers.cellHeight == cellHeight() &&
            m_layers.fg == theme.fgColor() && m_layers.secondary == theme.secondaryColor())
            return m_layers;
        m_layers = {layer(false), layer(true), size(), ratio, cellHeight(), theme.fgColor(), theme.secondaryColor()};
        return m_layers;
    }

    QPixmap layer(bool trail) const
    {
        const qreal ratio = devicePixelRatioF();
        QPixmap out((QSizeF(size()) * ratio).toSize());
        out.setDevicePixelRatio(ratio);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_owner->cellColor(false, trail, 0));
        p.setPen(QPen(ChromeStyle::faded(m_owner->theme().fgColor(), 0.15), 0.5));
        for (int i = 0; i < BeatGridConfig::stepCount; ++i)
            p.drawRoundedRect(cellRect(i), 3, 3);
        return out;
    }

    struct Sprite {
        QPixmap picture;
        QPoint at;
    };

    // The playhead drawn into a picture of its own, kept while the pulse, size and colours stay: a
    // metronome, or silence, draws it once per column. The picture starts on the whole pixel at or above
    // and left of the glow, so the cell keeps its place within a pixel.
    const Sprite& playhead(const QRectF& slot, double pulseNow)
    {
        const CyberTheme& theme = m_owner->theme();
        const qreal ratio = devicePixelRatioF();
        if (m_headPulse != pulseNow || m_headCell != slot.size() || m_headRatio != ratio ||
            m_headPrimary != theme.primaryColor()) {
            m_heads.clear();
            m_headPulse = pulseNow;
            m_headCell = slot.size();
            m_headRatio = ratio;
            m_headPrimary = theme.primaryColor();
        }
        const QPair<qreal, qreal> key(slot.x(), slot.y());
        auto found = m_heads.find(key);
        if (found != m_heads.end())
            return *found;

        QRectF cell = slot;
        const qreal grow = 1 + 0.08 * pulseNow;
        const QPointF centre = cell.center();
        cell.setSize(cell.size() * grow);
        cell.moveCenter(centre);
        const qreal radius = 4 + 4 * pulseNow;
        const QRect bounds = cell.adjusted(-radius - 2, -radius - 2, radius + 2, radius + 2).toAlignedRect();
        Sprite sprite;
        sprite.at = bounds.topLeft();
        sprite.picture = QPixmap((QSizeF(bounds.size()) * ratio).toSize());
        sprite.picture.setDevicePixelRatio(ratio);
        sprite.picture.fill(Qt::transparent);
        QPainter p(&sprite.picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-QPointF(bounds.topLeft()));
        // The glow: a few widening strokes fading out, as deep as the pulse is strong.
        const qreal glow = 0.35 + 0.45 * pulseNow;
        for (int ring = 1; ring <= 4; ++ring) {
            const qreal spread = radius * ring / 4.0;
            p.setPen(QPen(ChromeStyle::faded(theme.primaryColor(), glow * 0.25 * (1 - (ring - 1) / 4.0)), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(cell.adjusted(-spread, -spread, spread, spread), 3 + spread, 3 + spread);
        }
        p.setBrush(m_owner->cellColor(true, false, pulseNow));
        p.setPen(QPen(theme.primaryColor(), 1.5));
        p.drawRoundedRect(cell, 3, 3);
        p.end();
        return *m_heads.insert(key, sprite);
    }

    BeatGridWidget* m_owner;
    std::pair<int, double> m_shown{-1, -1.0};
    Layers m_layers;
    QHash<QPair<qreal, qreal>, Sprite> m_heads;
    double m_headPulse = -1;
    QSizeF m_headCell;
    qreal m_headRatio = 0;
    QColor m_headPrimary;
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
        connect(item, &QAction::triggered, this, [this, mode = mode] { chooseAudio(mode); });
    }
    for (QLabel* label : {m_title, m_status, m_step, m_note})
        label->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The note comes and goes with the audio's state; its lines are kept so the grid above never has
    // to give them up.
    QSizePolicy keep = m_note->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_note->setSizePolicy(keep);
    m_styledScale = context().widgetPanelScale;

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

    restyle();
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
    return toneColor(BeatGridConfig::status(audioMode(), sourceState(), bpm()).tone);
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

// Fonts, colours and the menus' look follow the theme and the scale alone; setting them again costs a
// new style sheet, a palette and a layout pass, so ticks leave them be.
void BeatGridWidget::restyle()
{
    const CyberTheme& t = theme();
    const double scale = context().widgetPanelScale;
    m_title->setFont(ChromeStyle::mono(10 * scale, QFont::Bold));
    ChromeStyle::setTextColor(m_title, t.secondaryColor());
    m_status->setFont(ChromeStyle::mono(10 * scale, QFont::DemiBold));
    m_tempo->setColor(t.primaryColor());
    m_audio->setColor(t.primaryColor());
    ThemedPopup::style(m_tempoMenu, t);
    ThemedPopup::style(m_audioMenu, t);
    m_step->setFont(ChromeStyle::mono(10 * scale));
    // Every step counter is as wide as the last one; a fixed size spares the layout pass each new step
    // would ask for.
    m_step->setText(BeatGridConfig::stepCounter(BeatGridConfig::stepCount - 1));
    m_step->setMinimumSize(0, 0);
    m_step->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_step->setFixedSize(m_step->sizeHint());
    ChromeStyle::setTextColor(m_step, ChromeStyle::faded(t.fgColor(), 0.55));
    const QFont noteFont = ChromeStyle::mono(9 * scale);
    m_note->setFont(noteFont);
    m_note->setFixedHeight(QFontMetrics(noteFont)
                               .boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("1\n2"))
                               .height());
    ChromeStyle::setTextColor(m_note, ChromeStyle::faded(t.fgColor(), 0.45));
    m_statusColor = QColor();
    m_grid->updateGeometry();
    m_grid->update();
    refresh();
}

// What a tick may change: the texts, the menus' ticks and the cells. Each is touched only when it differs.
void BeatGridWidget::refresh()
{
    m_status->setText(statusLabel());
    const QColor status = statusColor();
    if (status != m_statusColor) {
        m_statusColor = status;
        ChromeStyle::setTextColor(m_status, status);
    }

    const int tempo = bpm();
    if (tempo != m_shownTempo) {
        m_shownTempo = tempo;
        m_tempo->setTitle(QStringLiteral("%1 BPM").arg(tempo));
        for (QAction* item : m_tempoMenu->actions())
            item->setChecked(item->data().toInt() == tempo);
    }
    const QString mode = audioMode();
    if (mode != m_shownMode) {
        m_shownMode = mode;
        m_audio->setTitle(mode == BeatGridConfig::audioOff ? QStringLiteral("METRONOME")
                                                           : QStringLiteral("AUDIO AUTO"));
        for (QAction* item : m_audioMenu->actions())
            item->setChecked(item->data().toString() == mode);
    }

    m_step->setText(stepText());
    m_note->setText(m_audioNote);
    m_note->setVisible(!m_audioNote.isEmpty());
    // Most ticks only add to the elapsed time: at 120 BPM three in four leave the cells as they are.
    const std::pair<int, double> now{m_playhead.step,
                                     BeatGridConfig::pulse(m_playhead.peak, BeatGridConfig::peakThreshold)};
    if (now != m_grid->shown())
        m_grid->update();
}

void BeatGridWidget::schedule()
{
    m_ticker.poll(BeatGridConfig::tickSeconds, m_active, QString(), [this] { tick(); });
}

void BeatGridWidget::themeChanged()
{
    restyle();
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
    if (context().widgetPanelScale != m_styledScale) {
        m_styledScale = context().widgetPanelScale;
        restyle();
    } else {
        refresh();
    }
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

QList<QRectF> BeatGridWidget::paintedRows() const
{
    QList<QRectF> rows;
    if (!m_grid->isVisibleTo(this))
        return rows;
    const QPointF at = m_grid->mapTo(this, QPoint(0, 0));
    for (int row = 0; row < BeatGridConfig::stepCount / BeatGridConfig::columns; ++row)
        rows << m_grid->rowRect(row).translated(at);
    return rows;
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
