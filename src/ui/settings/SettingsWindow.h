#pragma once
// The one settings window of the program, titled "QuorTerm Settings": the settings form, opening at
// 560 × 560 and resizable down to a size where the form still reads. Escape closes it. Opening it again
// brings the open window to the front.
#include "ui/settings/QuorSettingsView.h"

#include <QPointer>
#include <QWidget>

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("QuorTerm Settings");
    static constexpr int minimumWidth = 440;
    static constexpr int minimumHeight = 320;

    // Shows the window in `kept`, making it there over `services` when there is none, and raises it. A
    // window it makes is deleted when closed, and with the theme store.
    static SettingsWindow* openOrRaise(QPointer<SettingsWindow>& kept, const QuorSettingsView::Services& services);

    explicit SettingsWindow(QuorSettingsView* view, QWidget* parent = nullptr);

    QuorSettingsView* view() const { return m_view; }

private:
    QuorSettingsView* m_view;
};
