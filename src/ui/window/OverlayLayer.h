#pragma once
// The root view's modal layer: while its window's drawer state asks for the widget picker, a slot's
// settings or the command palette, a dimmer over the window with the panel centred on it. Hidden
// otherwise, so that it never takes the terminal's clicks.
#include <QPointer>
#include <QWidget>

class ContentView;
class Dimmer;
class Keychain;

class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    // The slot settings keep secrets in `keychain` (none: they cannot be saved).
    explicit OverlayLayer(ContentView& view, const Keychain* keychain = nullptr);

    // The panel on show (a WidgetPicker, a SlotSettingsEditor or a CommandPalette), if any.
    QWidget* panel() const { return m_panel; }

    // Shows, replaces or drops the panel after the drawer model's panels changed.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void centrePanel();

    ContentView& m_view;
    const Keychain* m_keychain;
    Dimmer* m_dimmer = nullptr;
    QPointer<QWidget> m_panel;
    // What the panel on show is for: 'p' picker, 's' settings, 'c' palette; and its slot.
    char m_kind = 0;
    int m_slot = -1;
};
