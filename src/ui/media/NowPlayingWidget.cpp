#include "ui/media/NowPlayingWidget.h"

#include "core/base/OutsideText.h"
#include "core/drawer/SlotKeys.h"
#include "core/media/AudioViz.h"
#include "core/media/MediaWidgetRules.h"
#include "core/media/NowPlaying.h"
#include "platform/Defaults.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/media/EQView.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/Poller.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kSnapshotKey = QStringLiteral("snapshotNowPlaying");
const QString kNoSignal = QStringLiteral("NO SIGNAL · nothing playing");
constexpr int kRefreshDelayMs = 300;

double steadySeconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}

QLabel* label(const QFont& font, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QFont artFont()
{
    static const QFont font = ChromeStyle::mono(6.5);
    return font;
}

} // namespace

// The cover as character art (or a faint dot placeholder) in a gradient with a glow, at its full size.
class NowPlayingWidget::ArtView : public QWidget {
public:
    explicit ArtView(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    void set(const QStringList& art, const CyberTheme& theme)
    {
        QStringList lines = art;
        const bool placeholder = lines.isEmpty();
        if (placeholder)
            lines = QStringList(NowPlaying::artRows, QString(NowPlaying::artCols, QChar(0x00B7)));
        if (lines == m_lines && placeholder == m_placeholder && theme.primary == m_primary.rgb() &&
            theme.secondary == m_secondary.rgb() && theme.fg == m_fg.rgb())
            return;
        m_lines = lines;
        m_placeholder = placeholder;
        m_primary = theme.primaryColor();
        m_secondary = theme.secondaryColor();
        m_fg = theme.fgColor();
        m_cache = QImage();
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(artFont());
        qreal width = 0;
        for (const QString& line : m_lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return {int(std::ceil(width)) + 4, int(std::ceil(lineStep() * qreal(m_lines.size()))) + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        if (m_cache.isNull() || m_cache.size() != size() * dpr) {
            m_cache = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
            m_cache.setDevicePixelRatio(dpr);
            m_cache.fill(Qt::transparent);
            QPainter c(&m_cache);
            const auto text = [this](QPainter& q) {
                q.setFont(artFont());
                const QFontMetricsF metrics(artFont());
                qreal y = 2 + metrics.ascent();
                for (const QString& line : m_lines) {
                    q.drawText(QPointF(2, y), line);
                    y += lineStep();
                }
            };
            if (m_placeholder) {
                c.setPen(ChromeStyle::faded(m_fg, 0.15));
                text(c);
            } else {
                NeonShadow::paint(c, rect(), 3, ChromeStyle::faded(m_primary, 0.6), text);
                QLinearGradient gradient(0, 0, 0, height());
                gradient.setColorAt(0, m_primary);
                gradient.setColorAt(1, m_secondary);
                c.setPen(QPen(QBrush(gradient), 1));
                text(c);
            }
        }
        p.drawImage(QPointF(0, 0), m_cache);
    }

private:
    static qreal lineStep() { return QFontMetricsF(artFont()).lineSpacing() - 1; }

    QStringList m_lines;
    bool m_placeholder = true;
    QColor m_primary, m_secondary, m_fg;
    QImage m_cache;
};

// The progress bar with its glow, and the two times beneath it.
class NowPlayingWidget::Progress : public QWidget {
public:
    explicit Progress(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

    void set(double position, double duration, const CyberTheme& theme)
    {
        m_position = position;
        m_duration = duration;
        m_fg = theme.fgColor();
        m_primary = theme.primaryColor();
        update();
    }

    QSize sizeHint() const override
    {
        return {120, 5 + 2 + int(std::ceil(QFontMetricsF(WidgetFonts::small()).height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(0, 0, width(), 5);
        p.setBrush(ChromeStyle::faded(m_fg, 0.15));
        p.drawRoundedRect(track, 2.5, 2.5);
        const double fraction = m_duration > 0 ? std::clamp(m_position / m_duration, 0.0, 1.0) : 0.0;
        const QRectF filled(0, 0, width() * fraction, 5);
        if (filled.width() > 0) {
            NeonShadow::paint(p, filled, 3, m_primary, [&](QPainter& q) {
                q.setPen(Qt::NoPen);
                q.setBrush(Qt::black);
                q.drawRoundedRect(filled, 2.5, 2.5);
            });
            p.setBrush(m_primary);
            p.drawRoundedRect(filled, 2.5, 2.5);
        }
        p.setFont(WidgetFonts::small());
        p.setPen(ChromeStyle::faded(m_fg, 0.6));
        const QRectF times(0, 7, width(), height() - 7);
        p.drawText(times, Qt::AlignLeft | Qt::AlignTop, NowPlayingWidget::t(m_position));
        p.drawText(times, Qt::AlignRight | Qt::AlignTop, NowPlayingWidget::t(m_duration));
    }

private:
    double m_position = 0;
    double m_duration = 0;
    QColor m_fg, m_primary;
};

// A transport button: the symbol over its label, in the neon colour, inside a rounded outline.
class NowPlayingWidget::TransportButton : public Keyless<QAbstractButton> {
public:
    TransportButton(QWidget* parent) : Keyless(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    void set(const QString& symbol, const QString& label, const QColor& color)
    {
        if (symbol == m_symbol && label == text() && color == m_color)
            return;
        m_symbol = symbol;
        m_color = color;
        setText(label);
        update();
    }
    const QString& symbol() const { return m_symbol; }

    QSize sizeHint() const override
    {
        const qreal symbolHeight = QFontMetricsF(ChromeStyle::system(16, QFont::Bold)).height();
        const qreal labelHeight = QFontMetricsF(WidgetFonts::small()).height();
        return {60, int(std::ceil(5 + symbolHeight + 2 + labelHeight + 5))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_color, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 5, 5);
        const qreal symbolHeight = QFontMetricsF(ChromeStyle::system(16, QFont::Bold)).height();
        const qreal labelHeight = QFontMetricsF(WidgetFonts::small()).height();
        const qreal top = (height() - (symbolHeight + 2 + labelHeight)) / 2;
        Symbols::paint(p, m_symbol, QRectF(0, top, width(), symbolHeight), m_color, 16, true);
        p.setFont(WidgetFonts::small());
        p.setPen(m_color);
        p.drawText(QRectF(0, top + symbolHeight + 2, width(), labelHeight), Qt::AlignCenter, text());
    }

private:
    QString m_symbol;
    QColor m_color;
};

// The equaliser face: the picture, a click catcher over all of it and the audio status line.
class NowPlayingWidget::EQLayer : public QWidget {
public:
    EQLayer(NowPlayingWidget* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_owner->wake();
    }
    void resizeEvent(QResizeEvent*) override { m_owner->layoutEQ(); }

private:
    NowPlayingWidget* m_owner;
};

NowPlayingWidget::NowPlayingWidget(const CyberTheme& theme, QWidget* parent)
    : NowPlayingWidget(theme, nullptr, nullptr, nullptr, steadySeconds, parent)
{
}

NowPlayingWidget::NowPlayingWidget(const CyberTheme& theme, NowPlaying* model, AudioViz* mic, Defaults& defaults,
                                   Clock clock, QWidget* parent)
    : NowPlayingWidget(theme, model, mic, &defaults, std::move(clock), parent)
{
}

NowPlayingWidget::NowPlayingWidget(const CyberTheme& theme, NowPlaying* model, AudioViz* mic, Defaults* defaults,
                                   Clock clock, QWidget* parent)
    : CyberWidget(theme, defaults, parent), m_clock(std::move(clock)),
      m_showEQ(defaults && defaults->string(kSnapshotKey) == u"eq"), m_snapshotRead(defaults != nullptr),
      m_lastTouch(m_clock()), m_eqClient(QUuid::createUuid()), m_poller(new Poller(this))
{
    setAttribute(Qt::WA_Hover);
    build();
    setSources(model, mic);
    refresh();
    refreshEQ();
    schedule();
}

NowPlayingWidget::~NowPlayingWidget()
{
    // The keyboard leaving the widget's controls as they go is no touch.
    disconnect(m_keyboardWatch);
    releaseAudio();
}

QString NowPlayingWidget::t(double seconds)
{
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(std::min(seconds, 1e15)) : 0;
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

double NowPlayingWidget::idleSeconds(const WidgetConfig& config)
{
    QString text = value(config, QStringLiteral("idle"), QStringLiteral("8"));
    text.replace(u',', u'.');
    bool ok = false;
    double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        seconds = 8;
    return std::max(seconds, 3.0);
}

std::optional<QString> NowPlayingWidget::verbForKey(const QString& key)
{
    if (key == u"space")
        return QStringLiteral("playpause");
    if (key == u"left")
        return QStringLiteral("previous track");
    if (key == u"right")
        return QStringLiteral("next track");
    return std::nullopt;
}

bool NowPlayingWidget::isTrouble(const QString& status)
{
    return status.contains(u"denied") || status.contains(u"error") || status.contains(u"Permission");
}

void NowPlayingWidget::setSources(NowPlaying* model, AudioViz* mic)
{
    if (model != m_np) {
        if (m_np)
            disconnect(m_np, nullptr, this, nullptr);
        m_np = model;
        if (m_np)
            connect(m_np, &NowPlaying::changed, this, [this] {
                refresh();
                refreshEQ();
            });
    }
    if (mic != m_mic) {
        if (m_mic) {
            releaseAudio();
            disconnect(m_mic, nullptr, this, nullptr);
        }
        m_mic = mic;
        // The state picks the equaliser's frame rate and the status line; the levels themselves are read
        // on the equaliser's own frames.
        if (m_mic) {
            connect(m_mic, &AudioViz::stateChanged, this, &NowPlayingWidget::refreshEQ);
            if (isVisible())
                syncAudio(m_showEQ, context().widgetsActive);
        }
    }
}

QString NowPlayingWidget::prefer() const
{
    return value(context().widgetConfig, QStringLiteral("prefer"), QStringLiteral("auto"));
}

QString NowPlayingWidget::snapshot() const
{
    return defaults() ? defaults()->string(kSnapshotKey) : QString();
}

void NowPlayingWidget::build()
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_controls = new QWidget(this);
    QSizePolicy keep = m_controls->sizePolicy();
    keep.setRetainSizeWhenHidden(true); // the panel keeps its size under the equaliser
    m_controls->setSizePolicy(keep);
    stack->addWidget(m_controls);

    auto* column = new QVBoxLayout(m_controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_art = new ArtView(m_controls);
    top->addWidget(m_art, 0, Qt::AlignTop);
    auto* info = new QVBoxLayout;
    info->setSpacing(3);
    m_player = label(WidgetFonts::small(), m_controls);
    // Two lines at most, broken by setTwoLines(): a long title, or one word wider than the panel, ends in
    // "…" with the whole of it as the tooltip.
    m_title = label(ChromeStyle::mono(13, QFont::Bold), m_controls);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_artist = label(WidgetFonts::mono(), m_controls);
    m_album = label(WidgetFonts::small(), m_controls);
    m_state = label(WidgetFonts::small(), m_controls);
    m_message = label(WidgetFonts::small(), m_controls);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A notice comes and goes under a slot's fixed height: its two lines are kept whether or not one
    // shows, and a longer one ends in "…" (the whole of it in the tooltip).
    m_notice = label(WidgetFonts::small(), m_controls);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_notice->setText(QStringLiteral("X\nX"));
    m_notice->setFixedHeight(m_notice->sizeHint().height());
    m_notice->clear();
    for (QLabel* l : {m_artist, m_album})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Its two lines are kept when a title takes one, so the controls under it stay where they were.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_title->setText(QStringLiteral("X\nX"));
    m_title->setFixedHeight(m_title->sizeHint().height());
    m_title->clear();
    // The track's lines and the message take turns in one place as tall as the taller of them, so a player
    // with no title for a moment (between tracks) moves nothing under the pointer.
    m_trackLines = new QWidget(m_controls);
    auto* lines = new QVBoxLayout(m_trackLines);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(3);
    for (QLabel* l : {m_title, m_artist, m_album, m_state})
        lines->addWidget(l);
    m_texts = new QStackedLayout;
    m_texts->addWidget(m_trackLines);
    m_texts->addWidget(m_message);
    info->addWidget(m_player);
    info->addLayout(m_texts);
    info->addWidget(m_notice);
    info->addStretch(1);
    m_open = outlined(QStringLiteral("Open Player"), QStringLiteral("arrow.up.forward.app"), theme().secondaryColor(),
                      [this] {
                          if (m_np)
                              m_np->openPlayer(prefer());
                      });
    info->addWidget(m_open, 0, Qt::AlignLeft);
    top->addLayout(info, 1);
    column->addLayout(top);

    m_progress = new Progress(m_controls);
    // A player opening a track tells no length until it has loaded it (seconds, with a large cover beside
    // the file): the row's place is kept, so the buttons never jump from under a pointer pressing them.
    QSizePolicy keepRow = m_progress->sizePolicy();
    keepRow.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepRow);
    column->addWidget(m_progress);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(6);
    const QStringList verbs{QStringLiteral("previous track"), QStringLiteral("playpause"),
                            QStringLiteral("next track")};
    for (const QString& verb : verbs) {
        auto* button = new TransportButton(m_controls);
        connect(button, &QAbstractButton::clicked, this, [this, verb] { command(verb); });
        transport->addWidget(button, 1);
        m_buttons << button;
    }
    column->addLayout(transport);
    column->addStretch(1);

    m_eqLayer = new EQLayer(this);
    m_eq = new EQView(m_eqLayer);
    m_audioStatus = label(ChromeStyle::mono(9), m_eqLayer);
    m_audioStatus->setWordWrap(true);
    m_audioStatus->setMargin(4);
    m_audioStatus->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_audioStatus->setAutoFillBackground(true);
    m_audioStatus->hide();
    m_eqLayer->setVisible(m_showEQ);
    m_controls->setVisible(!m_showEQ);

    watchClicks(m_controls);
}

// Every click on the controls counts as a touch, beside whatever the clicked control does.
void NowPlayingWidget::watchClicks(QWidget* root)
{
    root->installEventFilter(this);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(this);
}

// One line that ends in "…" when it does not fit; the whole text is the tooltip, and comes back as the
// label widens.
void NowPlayingWidget::setElided(QLabel* label, const QString& text)
{
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(label->width(), 1)));
}

bool NowPlayingWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == m_artist || watched == m_album))
        setElided(static_cast<QLabel*>(watched), static_cast<QLabel*>(watched)->toolTip());
    if (event->type() == QEvent::Resize && (watched == m_notice || watched == m_title))
        setTwoLines(static_cast<QLabel*>(watched), static_cast<QLabel*>(watched)->toolTip());
    // The controls take clicks until the equaliser has faded in over them: a click on one still fading
    // out acts and brings them back.
    if (event->type() == QEvent::MouseButtonPress)
        m_showEQ ? wake() : touch();
    return CyberWidget::eventFilter(watched, event);
}

// At most two lines, broken between words where it can be; the second ends in "…" when the rest does
// not fit.
void NowPlayingWidget::setTwoLines(QLabel* label, const QString& text)
{
    label->setToolTip(text);
    const int width = std::max(label->width(), 1);
    const QFontMetrics metrics = label->fontMetrics();
    if (metrics.horizontalAdvance(text) <= width) {
        label->setText(text);
        return;
    }
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    const int taken = std::max(first.textLength(), 1);
    label->setText(text.left(taken).trimmed() + u'\n' +
                   metrics.elidedText(text.mid(taken).trimmed(), Qt::ElideRight, width));
}

QString NowPlayingWidget::oneLine(const QString& text)
{
    // Tags are the player's (and the file's author's) words: cleaned as any outside text. Line breaks
    // become spaces, so a one-line field never pushes the buttons down.
    return OutsideText::clean(text);
}

void NowPlayingWidget::refresh()
{
    const CyberTheme& th = theme();
    const std::optional<Player> player = m_np ? m_np->player() : std::nullopt;
    const std::optional<Track> track = m_np ? m_np->track() : std::nullopt;

    m_art->set(m_np ? m_np->art() : QStringList(), th);
    m_player->setText(player && m_np ? oneLine(m_np->playerName()).toUpper() : QStringLiteral("NO PLAYER"));
    ChromeStyle::setTextColor(m_player, th.secondaryColor());

    const bool hasTitle = track && !track->title.isEmpty();
    m_texts->setCurrentWidget(hasTitle ? m_trackLines : static_cast<QWidget*>(m_message));
    if (hasTitle) {
        setTwoLines(m_title, oneLine(track->title));
        ChromeStyle::setTextColor(m_title, th.primaryColor());
        setElided(m_artist, oneLine(track->artist));
        ChromeStyle::setTextColor(m_artist, th.fgColor());
        setElided(m_album, oneLine(track->album));
        ChromeStyle::setTextColor(m_album, ChromeStyle::faded(th.fgColor(), 0.6));
        m_state->setText(track->playing ? QStringLiteral("▶ PLAYING") : QStringLiteral("❚❚ PAUSED"));
        ChromeStyle::setTextColor(m_state, track->playing ? th.okColor() : ChromeStyle::faded(th.fgColor(), 0.6));
    } else {
        m_message->setText(oneLine(message())); // may carry a player's name or its error's words
        ChromeStyle::setTextColor(m_message,
                                  isTrouble(message()) ? th.alertColor() : ChromeStyle::faded(th.fgColor(), 0.7));
    }

    const std::optional<QString> notice = m_np ? m_np->notice() : std::nullopt;
    setTwoLines(m_notice, notice ? oneLine(*notice) : QString());
    if (notice)
        ChromeStyle::setTextColor(m_notice, m_np->noticeOK() ? th.okColor() : th.alertColor());

    const bool progress = track && track->duration > 0;
    m_progress->setVisible(progress);
    if (progress)
        m_progress->set(track->position, track->duration, th);

    const bool playing = track && track->playing;
    m_buttons[0]->set(QStringLiteral("backward.fill"), QStringLiteral("Previous"), th.primaryColor());
    m_buttons[1]->set(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                      playing ? QStringLiteral("Pause") : QStringLiteral("Play"), th.primaryColor());
    m_buttons[2]->set(QStringLiteral("forward.fill"), QStringLiteral("Next"), th.primaryColor());
}

QString NowPlayingWidget::message() const
{
    const QString status = m_np ? m_np->status() : QString();
    return status.isEmpty() ? QStringLiteral("Nothing playing.") : status;
}

void NowPlayingWidget::refreshEQ()
{
    const std::optional<Track> track = m_np ? m_np->track() : std::nullopt;
    NeonEQ eq;
    eq.theme = theme();
    eq.title = track ? oneLine(track->title + QStringLiteral(" — ") + track->artist) : kNoSignal;
    eq.playing = track && track->playing;
    eq.mic = m_mic.data();
    eq.active = context().widgetsActive;
    m_eq->configure(eq);

    const QString status = audioStatus();
    m_audioStatus->setVisible(!status.isEmpty());
    if (!status.isEmpty()) {
        m_audioStatus->setText(status);
        ChromeStyle::setTextColor(m_audioStatus, audioStatusOK() ? theme().okColor() : theme().alertColor());
        QPalette palette = m_audioStatus->palette();
        palette.setColor(QPalette::Window, ChromeStyle::faded(theme().bgColor(), 0.75));
        m_audioStatus->setPalette(palette);
        m_audioStatus->adjustSize();
    }
    layoutEQ();
}

QString NowPlayingWidget::audioStatus() const
{
    if (!m_mic)
        return {};
    const bool playing = m_np && m_np->isPlaying();
    const std::optional<EQAudio::Status> status =
        EQAudio::status(m_mic->state(), playing, m_np ? m_np->status() : QString());
    return status ? status->text : QString();
}

bool NowPlayingWidget::audioStatusOK() const
{
    if (!m_mic)
        return false;
    const std::optional<EQAudio::Status> status =
        EQAudio::status(m_mic->state(), m_np && m_np->isPlaying(), m_np ? m_np->status() : QString());
    return status && status->ok;
}

void NowPlayingWidget::resizeEvent(QResizeEvent* event)
{
    CyberWidget::resizeEvent(event);
    layoutEQ();
}

void NowPlayingWidget::layoutEQ()
{
    m_eqLayer->setGeometry(rect());
    // The status line has a line of its own under the equaliser, clear of the marquee at its foot.
    int statusHeight = 0;
    if (m_audioStatus->isVisibleTo(m_eqLayer)) {
        m_audioStatus->setFixedWidth(std::max(width(), 1));
        statusHeight = std::min(m_audioStatus->heightForWidth(width()), height() / 2);
        m_audioStatus->setGeometry(0, height() - statusHeight, width(), statusHeight);
        m_audioStatus->raise();
    }
    m_eq->setGeometry(0, 0, width(), height() - statusHeight);
}

void NowPlayingWidget::themeChanged()
{
    static_cast<OutlineButton*>(m_open)->setColor(theme().secondaryColor());
    refresh();
    refreshEQ();
    update();
}

void NowPlayingWidget::contextChanged()
{
    // A drawer hands the program's model and source in through the context; a widget given its own
    // keeps them.
    const WidgetServices& services = context().services;
    readSnapshotOnce();
    if (m_slotKeys != services.slotKeys) {
        disconnect(m_slotKeysWatch);
        m_slotKeys = services.slotKeys;
        if (m_slotKeys)
            m_slotKeysWatch = connect(m_slotKeys, &SlotKeys::quorTermSlotKey, this, &NowPlayingWidget::onSlotKey);
    }
    if (m_keyboard != services.keyboard) {
        disconnect(m_keyboardWatch);
        m_keyboard = services.keyboard;
        if (m_keyboard)
            m_keyboardWatch = connect(m_keyboard, &WindowKeyboard::moved, this, &NowPlayingWidget::keyboardMoved);
    }
    setSources(services.nowPlaying ? services.nowPlaying : m_np.data(),
               services.eqShared ? services.eqShared : m_mic.data());
    const bool wasActive = m_audioWanted;
    schedule();
    refresh();
    refreshEQ();
    if (isVisible() && wasActive != (m_showEQ && context().widgetsActive))
        syncAudio(m_showEQ, context().widgetsActive);
}

void NowPlayingWidget::schedule()
{
    m_poller->poll(1.0, context().widgetsActive, prefer(), [this] { tick(); });
}

void NowPlayingWidget::tick()
{
    if (m_np)
        m_np->refresh(prefer());
    // The switch follows the time since the last touch only, not whether anything plays.
    // Never from under a control that holds the keyboard.
    if (!m_showEQ && m_clock() - m_lastTouch > idleSeconds(context().widgetConfig) && snapshot() != u"controls" &&
        !(m_keyboard && m_keyboard->holds(*this)))
        setShowEQ(true);
}

void NowPlayingWidget::keyboardMoved(QWidget* old, QWidget* now)
{
    Q_UNUSED(old);
    // The keyboard coming into its slot (the slot focused, Tab through its header) is a touch as the
    // pointer's is: the controls come back, so that Tab goes on to them.
    const QWidget* slot = parentWidget();
    if (now && slot && (now == slot || slot->isAncestorOf(now)))
        wake();
}

void NowPlayingWidget::touch()
{
    m_lastTouch = m_clock();
}

void NowPlayingWidget::wake()
{
    touch();
    setShowEQ(false);
}

void NowPlayingWidget::command(const QString& verb)
{
    if (!m_np)
        return;
    m_np->command(verb, prefer());
    QTimer::singleShot(kRefreshDelayMs, this, [this] {
        if (m_np)
            m_np->refresh(prefer());
    });
}

void NowPlayingWidget::onSlotKey(int slot, const QString& key)
{
    if (slot != context().widgetSlotIndex)
        return;
    wake();
    if (const std::optional<QString> verb = verbForKey(key))
        command(*verb);
}

void NowPlayingWidget::readSnapshotOnce()
{
    if (m_snapshotRead || !defaults())
        return;
    m_snapshotRead = true;
    if (snapshot() != u"eq" || m_showEQ)
        return;
    m_showEQ = true;
    m_eqLayer->setVisible(true);
    m_controls->setVisible(false);
}

void NowPlayingWidget::setShowEQ(bool on)
{
    if (on == m_showEQ)
        return;
    m_showEQ = on;
    if (on)
        fade(m_eqLayer, m_controls);
    else
        fade(m_controls, m_eqLayer);
    refreshEQ();
    syncAudio(on, context().widgetsActive);
}

// A cross-fade of 0.8 s; a newer one takes over from one still under way.
void NowPlayingWidget::fade(QWidget* in, QWidget* out)
{
    in->setGraphicsEffect(nullptr);
    out->setGraphicsEffect(nullptr);
    in->show();
    m_eqLayer->raise();
    // The equaliser stays on top for the look of the fade, but lets every click through to the controls
    // while they are still to be seen: coming back, or going until the equaliser has fully faded in.
    m_eqLayer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (!isVisible()) {
        out->hide();
        m_eqLayer->setAttribute(Qt::WA_TransparentForMouseEvents, !m_showEQ);
        return;
    }
    const auto animate = [](QWidget* w, double from, double to, std::function<void()> done) {
        auto* effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(from);
        w->setGraphicsEffect(effect);
        auto* animation = new QPropertyAnimation(effect, "opacity", effect);
        animation->setDuration(fadeMs);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        // The effect renders off screen on every frame: it goes once the fade is done.
        connect(animation, &QPropertyAnimation::finished, w, [w, done] {
            w->setGraphicsEffect(nullptr);
            if (done)
                done();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    const bool eq = m_showEQ;
    animate(in, 0, 1, [this, eq] {
        if (eq && m_showEQ)
            m_eqLayer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    });
    animate(out, 1, 0, [this, out, eq] {
        if (m_showEQ == eq)
            out->hide();
    });
}

void NowPlayingWidget::syncAudio(bool eq, bool active)
{
    m_audioWanted = eq && active;
    if (!m_mic)
        return;
    switch (m_mic->eqDemand(m_eqClient, m_audioWanted)) {
    case EQAudio::Plan::start:
        // System audio where the platform can tap it, else the microphone.
        m_mic->startSystem();
        if (m_mic->state() == AudioViz::systemUnsupported)
            m_mic->startMic();
        break;
    case EQAudio::Plan::stop:
        m_mic->stop();
        break;
    case EQAudio::Plan::keep:
        break;
    }
}

void NowPlayingWidget::releaseAudio()
{
    m_audioWanted = false;
    if (m_mic && m_mic->eqDemand(m_eqClient, false) == EQAudio::Plan::stop)
        m_mic->stop();
}

void NowPlayingWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    syncAudio(m_showEQ, context().widgetsActive);
}

void NowPlayingWidget::hideEvent(QHideEvent* event)
{
    CyberWidget::hideEvent(event);
    releaseAudio();
}

void NowPlayingWidget::enterEvent(QEnterEvent* event)
{
    CyberWidget::enterEvent(event);
    wake();
}

void NowPlayingWidget::leaveEvent(QEvent* event)
{
    CyberWidget::leaveEvent(event);
    touch();
}

WidgetKindRow NowPlayingWidget::kindRow()
{
    return widgetKindRow<NowPlayingWidget>({.id = "nowplaying",
                                            .title = "NOW PLAYING",
                                            .category = WidgetCategory::useful,
                                            .symbol = "music.note",
                                            .blurb = "Music player / Spotify controls + ASCII art"},
                                           MediaWidgetRules::nowplaying());
}
