#pragma once
// The install style's body: one row per queued package, newest at the bottom once the rows overflow.
// A done row ticks off with its install time; others show a wait mark or their own bar and percentage.
// When a new line arrives the list slides up over 0.8 s.
#include "core/ambient/PackageQueue.h"
#include "core/theme/CyberTheme.h"

#include <QVariantAnimation>
#include <QWidget>

class PackageInstallView : public QWidget {
    Q_OBJECT
public:
    PackageInstallView(const CyberTheme& theme, const PackageQueue& queue, const QColor& tint, double rowHeight,
                       QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme, const QColor& tint);
    void setQueue(const PackageQueue& queue);
    const PackageQueue& queue() const { return m_queue; }

    // How far the rows are lifted so the newest sits at the bottom: min(height − rows × rowH, 0).
    double targetOffset() const;
    double offset() const { return m_offset; }
    // The texts of a row as shown: the name with its version, and "done  47s", "wait" or "12%".
    static QString nameText(const PackageQueue::Line& line);
    static QString stateText(const PackageQueue::Line& line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(bool animated);

    CyberTheme m_theme;
    PackageQueue m_queue;
    QColor m_tint;
    double m_rowHeight;
    double m_offset = 0;
    qint64 m_lastID = -1;
    QVariantAnimation m_slide;
};
