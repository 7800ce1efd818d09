#pragma once
// The network part of the system statistics widget: a heading with the time of the last update, one
// card per interface (rates, a history graph, address and router, link speed or Wi-Fi channel and rate,
// signal with bars, noise and SNR, the network name, totals, errors and drops) and the busiest TCP
// connections. It owns no data: it shows the application's NetModel and holds one attach() on it while
// it is on screen and its slot may run, so the model samples only while someone can see it; and it tells
// the model how many connection rows the drawer shows of it, the rows whose processes are looked up.
#include "core/network/NetSectionText.h"
#include "core/widgetkit/WidgetServices.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/CyberWidget.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <optional>

class NetModel;

class NetSection : public CyberWidget {
    Q_OBJECT
public:
    // `defaults`: the settings its clock style follows; none reads 12-hour.
    NetSection(const CyberTheme& theme, const WidgetConfig& config, NetModel& model, Defaults* defaults = nullptr,
               QWidget* parent = nullptr);
    ~NetSection() override;

    // The stats panel's extra section: a section on the program's network model, or none where the
    // shared objects carry no model (a panel outside the program).
    static std::unique_ptr<CyberWidget> forStats(const CyberTheme& theme, const WidgetConfig& config,
                                                 const WidgetServices& services);

    bool isAttached() const { return m_attached; }
    int shownConnections() const { return m_shownConns; }
    int maxConns() const;

    // The whole section; at least the heading, the tallest card of the interfaces there are (before the
    // first sample a Wi-Fi card's), a "+N more" line when there is more than one, and every row of the
    // connection list.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The interface cards left out for want of height.
    int hiddenCards() const;

protected:
    void contextChanged() override;
    void defaultChanged(const QString& key) override;
    void themeChanged() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool active);
    void followConns();
    void showConns(int rows);
    void applySSID();
    // Lays the section out in `width` and at most `height` (cards that do not fit are counted on a line of
    // their own); paints too when given a painter. Returns the height, and where the connection list
    // starts when it has one.
    struct Laid {
        qreal height = 0;
        std::optional<qreal> connsTop;
        int hiddenCards = 0;
    };
    Laid draw(QPainter* p, qreal width, qreal height) const;
    // draw() without a painter at the section's size, kept until the content or the size changes.
    const Laid& laidOut() const;
    void contentChanged();
    // What the section shows of the model but the update time: a sample that changes nothing of it
    // repaints the heading alone.
    struct Shown {
        QList<NetIface> ifaces;
        QStringList conns; // the heading's count and the rows
        QString ssidState;
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;
    QRect headingRect() const;
    qreal connsHeight(int rows) const;
    int wholeHeight(int width) const;
    qreal card(QPainter* p, qreal y, qreal width, const NetIface& iface) const;

    QPointer<NetModel> m_model;
    bool m_attached = false;
    int m_shownConns = 0; // what the model was last told
    bool m_onScreen = false;
    std::optional<bool> m_ssid; // what the model was last told
    // The default card's glow, blurred again only when its size or colour changes.
    mutable NeonShadow::Cache m_glow;
    mutable QHash<int, int> m_heights; // height for a width, while the content stays
    mutable std::optional<std::pair<QSize, Laid>> m_laid;
    std::optional<Shown> m_shown; // at the last sample that changed it
};
