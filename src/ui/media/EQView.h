#pragma once
// The neon equaliser the now-playing panel shows while it is left alone: 32 glowing bars with falling
// peak caps, a mirrored reflection and a baseline, the track title scrolling as a glowing marquee along
// the bottom, and scanlines over everything. Levels come from the shared audio source while it is live,
// else from a synthetic animation. It paints on its own frame timer (20 or 8 frames a second, none while
// hidden or inactive) instead of following the panel's updates, and lets every click and hover through
// to what lies over it.
#include "core/theme/CyberTheme.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>
#include <functional>
#include <span>

class AudioViz;
class Poller;

// What the panel hands the equaliser on every update.
struct NeonEQ {
    CyberTheme theme;
    QString title;
    bool playing = false;
    AudioViz* mic = nullptr; // read, never kept alive
    bool active = false;
};

class EQView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barCount = 32;
    // Characters of the title the marquee shows; a longer one ends in "…".
    static constexpr int maxTitle = 200;
    // Seconds since 2001-01-01 00:00 UTC; the animation's clock.
    using Clock = std::function<double()>;

    // Class-wide counters for diagnostics.
    static inline qint64 draws = 0;
    static inline qint64 ticks = 0;
    static inline double lastFPS = 0;
    static inline qint64 configs = 0;
    // "draws/ticks<n>/fps<rate>/cfg<n>/assume<bool>", the last of this view's window.
    QString diagnostics() const;

    explicit EQView(QWidget* parent = nullptr);
    EQView(Clock clock, QRandomGenerator* random, QWidget* parent = nullptr);
    ~EQView() override;

    // The wrapper's update: new colours, title, flags and source; re-chooses the frame rate and asks
    // for a frame.
    void configure(const NeonEQ& eq);
    void stop();
    void syncTimer();

    double fps() const { return m_fps; }
    const QList<double>& peaks() const { return m_peaks; }
    bool hasMarqueeImage() const { return !m_marqueeImage.isNull(); }
    const QImage& marqueeImage() const { return m_marqueeImage; }

    // The source counts as live in the states that deliver levels.
    static bool isLive(const QString& state);
    // 0 unless shown and active; then 20 while playing, else 20 for a live source and 8 without.
    static double frameRate(bool shown, bool active, bool playing, const QString& state);
    // How far the peaks fall after `dt` seconds: 0.6 per second, a pause beyond 0.2 s counting as 0.2 s.
    static double decay(double dt);
    // n bar levels at time t, in 0…1: the system bands with a slow floor, the microphone bands as they
    // are, or the synthetic animation (playing or idle wave) for any other state.
    static QList<double> levels(double t, int n, bool playing, const QString& state, std::span<const float> system,
                                std::span<const float> mic, QRandomGenerator& random);
    QList<double> levels(double t, int n);

    // One frame's model step at the clock's time: the levels, and the peaks fallen by the time since the
    // previous frame. Returns the levels.
    QList<double> advance();
    // Draws one frame into an image of the view's size (the performance mode).
    void perfRender();
    const QImage& perfImage() const { return m_perfRep; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();
    void drawFrame(QPainter& p, double width, double height);
    const QImage& barFill(QSize size, qreal scale);
    const QImage& reflection(int widthPx, int heightPx, qreal scale);
    void buildMarquee();
    void renderMarqueeImage(qreal scale);
    QString sourceState() const;
    qreal backingScale() const;

    Clock m_clock;
    QRandomGenerator* m_random;
    QColor m_primary;
    QColor m_secondary;
    QString m_title;
    bool m_playing = false;
    bool m_active = false;
    QPointer<AudioViz> m_mic;
    QList<double> m_peaks;
    double m_last;
    Poller* m_timer;
    double m_fps = 0;
    bool m_hasMarquee = false;
    QString m_marqueeText;
    QImage m_marqueeImage;
    qreal m_marqueeScale = 0;
    qreal m_marqueeW = 1;
    qreal m_marqueeAscent = 8;
    qreal m_marqueeDescent = 2;
    QImage m_perfRep;
    // Pictures that only change with the size, scale or colours, so a frame mostly copies pixels.
    QImage m_barFill;
    QHash<quint64, QImage> m_reflections;
    qreal m_reflectionScale = 0;
};
