#pragma once
// The one settings window of the program, titled "QuorTerm Settings": the settings form, opening at
// 560 × 560 and resizable down to a size where the form still reads. Escape closes it. Opening it again
// brings the open window to the front.
#include <QWidget>

class QuorSettingsView;
class RenderSettings;
class ShellSetup;
class ThemeStore;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("QuorTerm Settings");
    static constexpr int minimumWidth = 440;
    static constexpr int minimumHeight = 320;

    // Shows the settings window, creating it on first use over the shared settings, session log,
    // theme library and updater, and raises it. It follows `themes` and is deleted with it.
    static SettingsWindow* showShared(ThemeStore& themes, RenderSettings& render, ShellSetup& shell);
    // The window showShared() made, while it exists.
    static SettingsWindow* shared();

    explicit SettingsWindow(QuorSettingsView* view, QWidget* parent = nullptr);

    QuorSettingsView* view() const { return m_view; }

private:
    QuorSettingsView* m_view;
};
