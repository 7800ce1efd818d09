#pragma once
// The drawer widget of kind "wire": a header, a scrolling ticker of headlines, the first four as a list,
// and warning and error lines. Headlines come from the offline lore generator or, in feeds mode, from
// the user's https feeds, refetched every configured interval while the drawer runs its widgets.
#include "core/chat/WireConfig.h"
#include "core/chat/WireFetcher.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QDateTime>
#include <QFont>
#include <QStaticText>
#include <functional>
#include <optional>

class Poller;

class NightCityWireWidget : public CyberWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit NightCityWireWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    // A given clock and a fetcher of the caller's (tests trust their own certificate through it).
    NightCityWireWidget(const CyberTheme& theme, Clock clock, WireFetcher* fetcher, QWidget* parent = nullptr);

    // The headlines on show: the last fetch's in feeds mode, else the lore of the current half hour.
    QStringList headlines() const;
    const QStringList& live() const { return m_live; }
    const QStringList& errors() const { return m_errors; }
    const Poller& refresh() const { return *m_refresh; }
    // The ticker's frames; they run only while a ticker shows and the drawer is active.
    const Poller& frames() const { return *m_frames; }
    // The wait after each completed fetch of the running refresh loop, in seconds.
    double refreshEvery() const { return m_refreshEvery; }

    // The ticker's horizontal shift at `t` seconds since 2001-01-01 UTC: enters at the right edge and
    // moves left 40 x speed points a second, over a cycle of the text and panel widths; 0 while paused.
    static double tickerShift(double t, double speed, double textWidth, double available, bool active);
    static QString tickerText(const QStringList& headlines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QList<int> rowSteps() const override;

protected:
    void contextChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void schedule();
    void scheduleFrames();
    bool showsTicker() const;
    // One ticker frame: repaints the ticker's strip alone, and only when the text has moved a pixel.
    void frame();
    void paintTicker(QPainter& p, double y, double w, bool active);
    int tickerX(double shift) const;
    void store(const WireFetcher::Result& result);
    QString messageText() const;
    // The line about feeds left out of the settings; empty when none were.
    QString skippedText() const;
    // The headlines the list under the ticker holds, all shown.
    int listedHeadlines() const;
    // The panel's height with `rows` rows of that list (the last of them may count the others).
    int heightWithRows(int rows) const;
    // What the skipped feeds' line and the errors take at `width`.
    double troubleHeight(double width) const;

    Clock m_clock;
    WireFetcher* m_fetcher;
    Poller* m_refresh;
    Poller* m_frames;
    QStringList m_live;
    QStringList m_errors;
    QString m_refreshIdentity;
    double m_refreshEvery = 0;
    // The lore of one half hour, made once for it.
    mutable std::optional<std::uint64_t> m_loreSeed;
    mutable QStringList m_lore;
    // The ticker's text laid out once; its strip as last painted and the text's place in it.
    QString m_tickerSource;
    QFont m_tickerFont;
    QStaticText m_ticker;
    double m_tickerWidth = 0;
    QRect m_tickerRect;
    double m_tickerTop = 0;
    int m_tickerX = 0;
};
