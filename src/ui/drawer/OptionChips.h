#pragma once
// The allowed values of an option field as a wrapping row of chips, 6 pixels apart. The selected chip (the
// option equal to `selected`) is filled with `primary`; a click on any chip, the selected one included,
// calls `pick` with its option. It keeps no selection of its own: setSelected() redraws from the owner's.
#include "core/theme/CyberTheme.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;

class OptionChips : public QWidget {
    Q_OBJECT
public:
    OptionChips(const CyberTheme& theme, const QStringList& options,
                const std::function<QString(const QString&)>& label, const QString& selected,
                std::function<void(const QString&)> pick, QWidget* parent = nullptr);

    void setSelected(const QString& selected);
    QString selected() const { return m_selected; }
    // The chip of an option, for tests and accessibility; none when there is no such option.
    QAbstractButton* chip(const QString& option) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The arrows move within the group.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the chips in rows within `width`; returns the height used.
    int arrange(int width, bool move) const;

    CyberTheme m_theme;
    QStringList m_options;
    QString m_selected;
    std::function<void(const QString&)> m_pick;
    QList<QAbstractButton*> m_chips;
};
