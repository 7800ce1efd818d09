#pragma once
// The drawer widget of kind "hex": an endless fake memory dump, a line about eight times a second while
// its slot may run, the newest at the bottom.
#include "core/ambient/HexStream.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/TailLines.h"
#include "ui/widgetkit/WidgetKindRow.h"

class Poller;

class HexStreamWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit HexStreamWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    HexStreamWidget(const CyberTheme& theme, QRandomGenerator* random, QWidget* parent = nullptr);

    const HexStream& stream() const { return m_stream; }
    // The lines on show, top to bottom.
    QStringList shownLines() const;
    const Poller& poller() const { return *m_poller; }

    void tick();

protected:
    void contextChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void schedule();

    HexStream m_stream;
    Poller* m_poller;
    TailLines::RowCache m_rowCache;
};
