#pragma once
// The drawer widget of kind "busy": a panel that pretends the user is hard at work. Under a title line
// it scrolls invented activity in one of the busy styles (or, for install, a package queue) above a
// progress bar that creeps, stalls and restarts. The slot's style, seed and speed settings pick the look
// and the seed; the same slot with the same settings always opens on the same screen. It boots when
// first shown and again whenever those settings or its slot change; its steps run only while the slot
// is active and on screen, and the feed resumes where it stopped.
#include "core/ambient/BusyFeed.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QString>
#include <QStringList>

class BusyLines;
class PackageInstallView;
class Poller;

class BusyModeWidget : public CyberWidget {
    Q_OBJECT
public:
    static constexpr double lineHeight = 14;
    static constexpr double rowHeight = 15;

    explicit BusyModeWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    ~BusyModeWidget() override;

    // What the slot's settings resolve to now.
    BusyStyleResolution resolved() const;
    double speed() const;
    double pace() const;

    // A fresh feed for the resolved style and seed at the set speed (done on first show and whenever the
    // settings key changes).
    void boot();
    // One tick of the feed at `now`, in the resolved style and pace.
    void step(BusyFeed::Time now);

    const BusyFeed& feed() const { return m_feed; }
    bool hasBooted() const { return m_booted; }
    // The title in capitals, the footer's left word and its right-hand text ("42%" or the batch line).
    QString titleText() const;
    QString footerWord() const;
    QString footerText() const;
    bool showsPackages() const;
    BusyLines* lines() const { return m_lines; }
    PackageInstallView* packages() const { return m_packages; }
    const Poller& poller() const { return *m_poller; }

    QColor lineColor(BusyStyle style, const QString& text, bool isLast) const;
    QColor barTint(BusyStyle style) const;

protected:
    void themeChanged() override;
    void contextChanged() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colorOf(BusyFeed::Role role, double opacity = 1) const;
    void schedule();
    void loopTick();
    void refresh();
    void layoutBody();
    QRectF titleRect() const;
    QRectF footerRect() const;

    BusyFeed m_feed;
    bool m_booted = false;
    QString m_settingsKey;
    QStringList m_paintedTitle; // what the title and footer rows showed when last asked to repaint
    QStringList m_paintedFooter;
    BusyLines* m_lines;
    PackageInstallView* m_packages;
    Poller* m_poller;
};
