#pragma once
// The drawer widget of kind "beatgrid": a silent sixteen-step metronome drawn as a 4 × 4 grid. The
// playhead moves a cell per sixteenth note at the slot's tempo; with audio on "auto" it joins the
// shared audio source of its context as a client, and the loudest band brightens and enlarges the
// current cell. It holds its client only while it is shown, active and on "auto"; the source's client
// count decides when the tap itself runs.
#include "core/media/AudioViz.h"
#include "core/media/BeatGridConfig.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QColor>
#include <QPointer>
#include <QUuid>

class OutlineButton;
class QLabel;
class QMenu;

class BeatGridWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit BeatGridWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    ~BeatGridWidget() override;

    int bpm() const;
    QString audioMode() const;
    const BeatGridConfig::Playhead& playhead() const { return m_playhead; }
    const QUuid& clientID() const { return m_clientID; }
    QString statusLabel() const;
    QColor statusColor() const;
    QString audioNote() const { return m_audioNote; }
    QString stepText() const;
    // The fill of one cell.
    QColor cellColor(bool on, bool trail, double pulse) const;

    // One tick of the playhead, as the poller runs it.
    void tick();
    // What choosing an entry of the tempo or the audio menu does.
    void chooseTempo(int bpm);
    void chooseAudio(const QString& mode);
    OutlineButton* tempoButton() const { return m_tempo; }
    OutlineButton* audioButton() const { return m_audio; }
    bool ticking() const { return m_ticker.isRunning(); }
    // The grid's four rows of cells.
    QList<QRectF> paintedRows() const override;

protected:
    void themeChanged() override;
    void contextChanged() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Grid;

    AudioViz* viz() const { return m_viz.data(); }
    QString sourceState() const;
    // Joins or leaves the shared source and carries out its plan; on leaving only a stop is carried out.
    void demand(bool wants, bool leaving = false);
    void restyle();
    void refresh();
    void schedule();

    QUuid m_clientID = QUuid::createUuid();
    BeatGridConfig::Playhead m_playhead;
    QString m_audioNote;
    QPointer<AudioViz> m_viz;
    bool m_shown = false;
    bool m_active = true;
    // What the labels and menus show now, so a tick that changes nothing touches nothing.
    double m_styledScale = 1.0;
    QColor m_statusColor;
    int m_shownTempo = -1;
    QString m_shownMode;

    QLabel* m_title;
    QLabel* m_status;
    Grid* m_grid;
    OutlineButton* m_tempo;
    QMenu* m_tempoMenu;
    OutlineButton* m_audio;
    QMenu* m_audioMenu;
    QLabel* m_step;
    QLabel* m_note;
    Poller m_ticker;
};
