#pragma once
// The root view's modal layer: while its window's drawer state asks for the widget picker, a slot's
// settings or the command palette, a dimmer over the window with the panel centred on it. Hidden
// otherwise, so that it never takes the terminal's clicks. The window's own chrome stays the window's: a
// press on the title bar moves or activates the window, one on the status bar or the widget library leaves
// the panel and what was typed in it.
#include <QPointer>
#include <QWidget>

class ContentView;
class Dimmer;
class Keychain;
class QLabel;

class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    // The slot settings keep secrets in `keychain` (none: they cannot be saved).
    explicit OverlayLayer(ContentView& view, const Keychain* keychain = nullptr);

    // The panel on show (a WidgetPicker, a SlotSettingsEditor or a CommandPalette), if any.
    QWidget* panel() const { return m_panel; }

    // Shows, replaces or drops the panel after the drawer model's panels changed.
    void refresh();
    // The word shown over the widget library when it is pressed while a panel is open; hidden otherwise.
    QLabel* libraryNotice() const { return m_notice; }
    static inline const QString libraryNoticeText = QStringLiteral("Close the open panel to change a slot");
    // Where the panel floats: the layer less the title bar and the status bar.
    QRect panelArea() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A click on the dimmer beside the panel.
    void clickedBeside();
    void place();
    void centrePanel();
    // Where the dimmer gives way to the title bar, in the layer's coordinates.
    QRect titleBarRect() const;
    // A press on the dimmer that closes nothing: on the status bar or the widget library.
    bool keepsPanel(const QPoint& at);

    ContentView& m_view;
    const Keychain* m_keychain;
    Dimmer* m_dimmer = nullptr;
    Dimmer* m_titleShade = nullptr; // the dimmer's look over the title bar, which takes its own presses
    QLabel* m_notice = nullptr;
    QPointer<QWidget> m_panel;
    // What the panel on show is for: 'p' picker, 's' settings, 'c' palette; and its slot.
    char m_kind = 0;
    int m_slot = -1;
};
