#pragma once
// The drawer widget of kind "glitch": an ASCII face that flickers, glitches into noise and jitters, with
// a speech bubble of quips beside it. It ticks every 0.12 s while its slot may run; in between it only
// repaints what the last tick left, so it stands still when paused.
#include "core/ambient/GlitchFace.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

class Poller;

class GlitchFaceWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit GlitchFaceWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    GlitchFaceWidget(const CyberTheme& theme, QRandomGenerator* random, QWidget* parent = nullptr);

    const GlitchFace& face() const { return m_face; }
    const Poller& poller() const { return *m_poller; }

    // One tick with the slot's frequency, then a repaint.
    void tick();
    QSize minimumSizeHint() const override;

protected:
    void contextChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void schedule();
    QFont faceFont() const;

    GlitchFace m_face;
    Poller* m_poller;
};
