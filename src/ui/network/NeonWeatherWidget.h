#pragma once
// The drawer widget of kind "weather": the current conditions and a three-day outlook for one place,
// fetched from the forecast service once on start and then every refresh period while shown; while the
// service cannot be reached, again each minute, so a server that comes back is seen soon.
#include "core/network/WeatherClient.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <optional>

class Poller;

class NeonWeatherWidget : public CyberWidget {
    Q_OBJECT
public:
    // `host` is the forecast service; the "forecastHost" setting (or the public service) when absent.
    explicit NeonWeatherWidget(const CyberTheme& theme, QWidget* parent = nullptr,
                               std::optional<QUrl> host = std::nullopt);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();

    // Seconds between tries while the service is offline (the refresh period when that is shorter).
    static constexpr double retrySeconds = 60;

    static QStringList icon(int code) { return WeatherClient::icon(code); }
    static QString label(int code) { return WeatherClient::label(code); }

    WeatherClient::Settings settings() const { return WeatherClient::settings(context().widgetConfig); }
    // The reading on show: none when the last one was fetched for another place or unit.
    std::optional<WeatherClient::Current> current() const;
    QList<WeatherClient::Day> days() const;
    const std::optional<QString>& error() const { return m_error; }
    const Poller& poller() const { return *m_poller; }

    // The text lines the panel shows right of the icon, top to bottom (without the days row).
    QStringList lines() const;

    QSize sizeHint() const override { return {300, 150}; }
    QSize minimumSizeHint() const override;

signals:
    void fetched();

protected:
    void contextChanged() override { schedule(); }
    void paintEvent(QPaintEvent*) override;

private:
    void schedule();
    void fetch(std::function<void()> done);
    // The place and unit a reading belongs to.
    static QString readingKey(const WeatherClient::Settings& settings);
    bool readingFits() const { return m_readingKey == readingKey(settings()); }

    std::optional<QUrl> m_host;
    Poller* m_poller;
    QNetworkAccessManager m_net;
    std::optional<WeatherClient::Current> m_current;
    QList<WeatherClient::Day> m_days;
    QString m_readingKey;
    std::optional<QString> m_error;
    bool m_offline = false; // the last fetch found the service unreachable
};
