#pragma once
// Resize handles for a window without the system's frame: thin invisible strips along its edges and
// corners that show the resize cursor and hand a press to the window system's own resize. They sit over
// the window's content, which keeps a margin there anyway.
#include <QWidget>

class ResizeEdges : public QObject {
    Q_OBJECT
public:
    static constexpr int thickness = 5;
    static constexpr int corner = 14;

    // Gives `window` its handles; they follow its size and go with it.
    static void attach(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ResizeEdges(QWidget& window);
    void place();

    QWidget& m_window;
    QList<QWidget*> m_handles;
};
