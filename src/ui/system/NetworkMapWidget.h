#pragma once
// The drawer widget of kind "netmap": the devices of the local network with a dot that tells whether each
// answered a ping, from a Topolyx project file (the "project" setting, else the newest one in Downloads,
// Documents or Desktop) or, without one, from the ARP table. The project file is found and read on a
// worker thread, and only when it is a regular file of sensible size.
#include "core/system/NetworkMap.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QList>
#include <memory>

class ElidedLine;
class RowList;

class NetworkMapWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit NetworkMapWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();

    // A device row as it shows in `width` pixels.
    struct Fitted {
        QString name;
        QString ip;
        QString detail;
    };
    static Fitted fit(const MapRow& row, int width);

    const QString& title() const { return m_title; }
    const QList<MapRow>& rows() const { return m_rows; }
    int refreshes() const { return m_refreshes; }
    const Poller& poller() const { return m_poller; }

signals:
    void refreshed();

protected:
    void themeChanged() override { render(); }
    void contextChanged() override { schedule(); }

private:
    void schedule();
    void refresh(Poller::Done done);
    void pingFrom(std::shared_ptr<QList<MapRow>> rows, qsizetype index, Poller::Done done);
    void readArp(Poller::Done done);
    void publish(const QString& title, const QList<MapRow>& rows, Poller::Done done);
    void render();

    Poller m_poller;
    QString m_title;
    QList<MapRow> m_rows;
    int m_refreshes = 0;

    ElidedLine* m_header;
    RowList* m_list;
};
