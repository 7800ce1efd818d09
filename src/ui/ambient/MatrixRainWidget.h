#pragma once
// The drawer widget of kind "matrix": columns of falling glyphs, a bright head and a fading trail of 13,
// each column at its own speed. It steps about 20 times a second and only while its slot may run.
#include "core/ambient/RainModel.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <vector>

class Poller;

class MatrixRainWidget : public CyberWidget {
    Q_OBJECT
public:
    static constexpr double frameInterval = 0.05;
    // Seconds on a wall clock.
    using Clock = std::function<double()>;

    explicit MatrixRainWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    MatrixRainWidget(const CyberTheme& theme, Clock clock, QRandomGenerator* random, QWidget* parent = nullptr);

    const RainModel& model() const { return m_model; }
    const Poller& poller() const { return *m_poller; }
    QColor rainColor() const;
    // How often the glyphs were pictured: once, and again when the set, font, colours or scale change.
    int picturesMade() const { return m_picturesMade; }

    // One animation frame: the settings, then a step to the clock's time, then a repaint.
    void frame();

protected:
    void contextChanged() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Every glyph of the set pictured once in the head's colour and once in the trail's, side by side in
    // one picture per colour: a frame copies a few hundred small pictures instead of drawing as much text.
    struct Atlas {
        QImage head;
        QImage trail;
        std::vector<QRect> source; // per glyph, in the pictures' pixels
        std::vector<QPoint> at;    // per glyph, device pixels from the top left of its cell
        // What the pictures were made of.
        QStringList glyphs;
        QFont font;
        QColor headColor;
        QColor trailColor;
        qreal ratio = 0;
    };

    void schedule();
    const Atlas& atlas(const QColor& head, const QColor& trail);

    Clock m_clock;
    RainModel m_model;
    Poller* m_poller;
    Atlas m_atlas;
    int m_picturesMade = 0;
    QString m_charset; // the settings the model's glyphs were made from
    QString m_chars;
};
