#pragma once
// What an SSH widget shows while its host setting is blank: how to pick one, with the first three hosts
// of the user's ssh configuration as examples (read again each time it is built).
#include "core/theme/CyberTheme.h"

#include <QStringList>
#include <QWidget>

class QLabel;

class NeedsHost : public QWidget {
    Q_OBJECT
public:
    explicit NeedsHost(const CyberTheme& theme, QWidget* parent = nullptr);
    // With the hosts given instead of read from the configuration.
    NeedsHost(const CyberTheme& theme, const QStringList& hosts, QWidget* parent = nullptr);

    // "Click the ⚙ gear to pick one (a, b, c)." or, without hosts, "Click the ⚙ gear to pick one."
    static QString hint(const QStringList& hosts);
    QStringList lines() const;

private:
    QList<QLabel*> m_lines;
};
