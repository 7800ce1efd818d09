#pragma once
// The settings window's PERFORMANCE MODS section: one row per performance mode, in their order.
#include "core/theme/CyberTheme.h"

#include <QList>
#include <QWidget>

class Defaults;
class PerformanceModRow;
class QLabel;

class PerformanceModsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("PERFORMANCE MODS");

    PerformanceModsSection(const CyberTheme& theme, Defaults& defaults, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    const QList<PerformanceModRow*>& rows() const { return m_rows; }

private:
    QLabel* m_header = nullptr;
    QList<PerformanceModRow*> m_rows;
};
