#pragma once
// The drawer widget of kind "cert": one row per domain with the whole days left on the certificate the
// domain serves, coloured by urgency, "checking…" until its first result and "ERROR" when the check
// failed. Domains are checked one after another, at once and then every 6 hours while shown.
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QMap>
#include <QStringList>
#include <optional>

class Poller;

class CertExpiryWidget : public CyberWidget {
    Q_OBJECT
public:
    // `port` is where the domains are reached: 443 but for tests.
    explicit CertExpiryWidget(const CyberTheme& theme, QWidget* parent = nullptr, quint16 port = 443);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();

    QStringList domains() const;
    // Per domain: the days left, or none when its check failed; no entry before its first check.
    const QMap<QString, std::optional<qint64>>& days() const { return m_days; }
    void store(const QString& domain, std::optional<qint64> days);

    // What a row shows on its right, and in which colour.
    QString status(const QString& domain) const;
    QColor statusColor(const QString& domain) const;

    // The domains whose rows fit whole, in list order; when some do not, the expired, failed and
    // nearest ones come first and the last row that fits says how many are hidden ("+3 more").
    QStringList shownDomains() const;
    // Expired, failed or within 13 days: never hidden behind "+N more".
    bool isUrgent(const QString& domain) const;
    QString moreText() const;
    static int rowHeight();
    static constexpr int rowGap = 6;

    QSize sizeHint() const override;
    // The urgent rows, and one more that counts the others; one domain beside it at least.
    QSize minimumSizeHint() const override;
    QList<int> rowSteps() const override;

signals:
    void checked(const QString& domain);

protected:
    void contextChanged() override { schedule(); }
    void paintEvent(QPaintEvent*) override;

private:
    int leastRows() const;
    static int heightOf(int rows);
    void schedule();
    void checkFrom(const QStringList& list, qsizetype index, const QString& identity, std::function<void()> done);

    quint16 m_port;
    Poller* m_poller;
    QMap<QString, std::optional<qint64>> m_days;
};
