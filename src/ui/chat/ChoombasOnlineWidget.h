#pragma once
// The drawer widget of kind "choombas": a decorative buddy list of fictional handles whose states flip
// at random every 1.4 seconds. No network, no real contacts; the panel says so.
#include "core/chat/ChoombasLogic.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

class Poller;

class ChoombasOnlineWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit ChoombasOnlineWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();

    const QList<ChoombasBuddy>& roster() const { return m_roster; }
    std::uint64_t seedStep() const { return m_seedStep; }
    bool blink() const { return m_blink; }
    const Poller& poller() const { return *m_poller; }

    // Back to the first list of the current names and seed.
    void reset();
    // One periodic step: the notice blinks and the list flips.
    void step();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QList<QRectF> paintedRows() const override;
    QList<int> rowSteps() const override;

protected:
    void contextChanged() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QRectF header;
        QRectF notice;
        int noticeLines = 2;
        QList<QRectF> rows; // the buddies on show, from the first
        QRectF more;        // the line counting the buddies left out; empty when none are
        QRectF footer;
    };
    struct Metrics {
        double header, noticeLine, row, foot, gap, rowGap;
    };
    Metrics metrics() const;
    double heightFor(qsizetype rows, int noticeLines) const;
    int heightWithRows(qsizetype rows) const;
    Layout layoutFor(double height, qsizetype buddies) const;
    Layout layoutFor(double height, qsizetype buddies, double width) const;
    int noticeLines(double width) const;
    void schedule();
    QFont font(double points, QFont::Weight weight) const;

    QList<ChoombasBuddy> m_roster;
    QStringList m_decks;
    std::uint64_t m_seedStep = 1;
    bool m_blink = false;
    Poller* m_poller;
};
