#pragma once
// The drawer widget of kind "ports": the TCP ports the user's processes listen on, with the process and
// its id, every 5 seconds from lsof (or ss where lsof is missing). When the tool fails the widget says the
// list is unavailable instead of claiming that nothing listens.
#include "core/system/PortWatch.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <functional>
#include <optional>

class QLabel;
class LineList;
class WidgetMessage;

class PortWatchWidget : public CyberWidget {
    Q_OBJECT
public:
    static inline const QString emptyText = QStringLiteral("no listening TCP ports (yours)");
    static inline const QString unavailableText = QStringLiteral("port list unavailable: ");
    static inline const QString noToolText = QStringLiteral("port list unavailable: neither lsof nor ss is installed");

    using Finder = std::function<std::optional<PortWatch::Command>()>;

    // `finder` picks the tool; the installed lsof or ss unless told otherwise.
    explicit PortWatchWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    PortWatchWidget(const CyberTheme& theme, Finder finder, QWidget* parent = nullptr);

    const PortList& list() const { return m_list; }
    bool loaded() const { return m_loaded; }
    QStringList lineTexts() const;
    // The rows on show at the panel's height, first ones first, and the line counting the others.
    QStringList shownLines() const;
    QString moreText() const;
    QList<QRectF> paintedRows() const override;
    QList<int> rowSteps() const override;
    // The empty-list or unavailable text when one shows, else empty.
    QString messageText() const;
    int refreshes() const { return m_refreshes; }
    const Poller& poller() const { return m_poller; }

signals:
    void refreshed();

protected:
    void themeChanged() override;
    void contextChanged() override { schedule(); }

private:
    void schedule();
    void refresh(Poller::Done done);
    void render();

    Finder m_finder;
    Poller m_poller;
    PortList m_list;
    bool m_loaded = false;
    int m_refreshes = 0;

    QLabel* m_portHead;
    QLabel* m_procHead;
    QLabel* m_pidHead;
    WidgetMessage* m_message;
    LineList* m_lines;
};
