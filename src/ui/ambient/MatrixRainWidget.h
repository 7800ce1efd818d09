#pragma once
// The drawer widget of kind "matrix": columns of falling glyphs, a bright head and a fading trail of 13,
// each column at its own speed. It steps about 20 times a second and only while its slot may run.
#include "core/ambient/RainModel.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QHash>
#include <QStaticText>
#include <functional>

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

    // One animation frame: the settings, then a step to the clock's time, then a repaint.
    void frame();

protected:
    void contextChanged() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void schedule();

    Clock m_clock;
    RainModel m_model;
    Poller* m_poller;
    QHash<QString, QStaticText> m_laidOut; // per glyph, kept while the set and font stay
    QStringList m_laidOutFor;
    QString m_charset; // the settings the model's glyphs were made from
    QString m_chars;
};
