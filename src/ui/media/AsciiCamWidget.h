#pragma once
// The drawer widget of kind "cam": the camera as live mirrored character art. The camera stays off
// until the user presses Start Camera, and stops on Stop Camera, when the slot may no longer run and
// when the panel goes out of sight; becoming active again starts nothing.
#include "core/media/AsciiCamera.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <memory>

class CameraCapture;
class OutlineButton;
class QLabel;

class AsciiCamWidget : public CyberWidget {
    Q_OBJECT
public:
    // The first Video4Linux2 camera.
    explicit AsciiCamWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    AsciiCamWidget(const CyberTheme& theme, std::unique_ptr<CameraCapture> capture, QWidget* parent = nullptr);

    AsciiCamera& camera() { return m_camera; }
    // The header's button on show: Stop Camera while running, else Start Camera.
    OutlineButton* button() const;
    QString indicator() const;
    // What the view area shows when it has no lines to draw; empty while it draws them.
    QString message() const;

protected:
    void themeChanged() override;
    void contextChanged() override;
    void hideEvent(QHideEvent* event) override;

private:
    class Screen;

    void refresh();

    AsciiCamera m_camera;
    OutlineButton* m_start;
    OutlineButton* m_stop;
    QLabel* m_indicator;
    Screen* m_screen;
};
