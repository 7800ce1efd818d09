/*
 * Shows a camera as rows of characters under a header with one button and a LIVE/OFF mark. The
 * camera object holds the state and the lines; the buttons only start or stop it, and its signals
 * bring the result back. A state change runs refresh, which sets the header and repaints, while
 * new lines repaint the view alone. The view in turn tells the camera how many columns and rows
 * fit whenever it is resized. Hiding the widget or losing the active context stops the camera, and
 * only the start button starts it.
 */
#include "ui/media/AsciiCamWidget.h"

#include "core/media/AsciiFrame.h"
#include "platform/V4l2CameraCapture.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/WidgetFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QString kDenied =
    QStringLiteral("Camera access denied.\nYour user may not open the video device (join the video group).");
const QString kOff = QStringLiteral("Camera is off. Nothing is captured until you press Start Camera.");

} // namespace

// The area under the header: the lines, or a message, clipped to the space the slot leaves.
class AsciiCamWidget::Screen : public QWidget {
public:
    explicit Screen(AsciiCamWidget* owner) : QWidget(owner), m_owner(owner)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override { return {300, 200}; }
    // A zero minimum lets the layout squeeze the view to nothing instead of forcing the slot to
    // grow.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The character grid follows the view's size, so lines made after a resize fit the new
        // area.
        m_owner->m_camera.setGrid(AsciiFrame::colsFor(event->size().width()),
                                  AsciiFrame::rowsFor(event->size().height()));
    }

    void paintEvent(QPaintEvent*) override
    {
        const CyberTheme& theme = m_owner->theme();
        QPainter p(this);
        p.setClipRect(rect());
        const QString& state = m_owner->m_camera.state();
        const QStringList& lines = m_owner->m_camera.lines();
        // This test is the exact opposite of message() having text: denied always shows the
        // message, and lines left over from an earlier run are still drawn when the camera is no
        // longer running. Change both together, or the view can end up blank. Running without
        // lines yet draws nothing.
        if (state != AsciiCamera::denied && (state == AsciiCamera::running || !lines.isEmpty())) {
            const QFont font = ChromeStyle::mono(8);
            p.setFont(font);
            p.setPen(theme.primaryColor());
            const QFontMetricsF metrics(font);
            // One row every 9.6 px, the step the grid was sized by.
            const qreal step = std::max<qreal>(9.6, metrics.height());
            // drawText takes the baseline, so starting at the ascent puts the top of the first row
            // at 0.
            qreal y = metrics.ascent();
            for (const QString& line : lines) {
                // Compares the row's top, not its baseline, with the bottom edge, so a row that is
                // only partly in view is still drawn.
                if (y - metrics.ascent() > height())
                    break;
                p.drawText(QPointF(0, y), line);
                y += step;
            }
            return;
        }
        const QString text = m_owner->message();
        QColor color = ChromeStyle::faded(theme.fgColor(), 0.7);
        if (state == AsciiCamera::denied)
            color = theme.alertColor();
        else if (state == AsciiCamera::off)
            color = ChromeStyle::faded(theme.fgColor(), 0.6);
        p.setFont(WidgetFonts::mono());
        p.setPen(color);
        p.drawText(rect(), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, text);
    }

private:
    AsciiCamWidget* m_owner;
};

// Delegates to the constructor below, which takes any capture.
AsciiCamWidget::AsciiCamWidget(const CyberTheme& theme, QWidget* parent)
    : AsciiCamWidget(theme, std::make_unique<V4l2CameraCapture>(), parent)
{
}

AsciiCamWidget::AsciiCamWidget(const CyberTheme& theme, std::unique_ptr<CameraCapture> capture, QWidget* parent)
    : CyberWidget(theme, parent), m_camera(std::move(capture))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    m_start = new OutlineButton(QStringLiteral("Start Camera"), QStringLiteral("video"), theme.okColor(),
                                [this] { m_camera.start(); });
    m_stop = new OutlineButton(QStringLiteral("Stop Camera"), QStringLiteral("video.slash"), theme.alertColor(),
                               [this] { m_camera.stop(); });
    header->addWidget(m_start, 0, Qt::AlignVCenter);
    header->addWidget(m_stop, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_indicator = new QLabel;
    m_indicator->setFont(ChromeStyle::mono(10));
    m_indicator->setTextFormat(Qt::PlainText);
    header->addWidget(m_indicator, 0, Qt::AlignVCenter);
    // The buttons and the label were made without a parent; adding the header to this widget's
    // layout makes them its children. It has to happen before refresh(), since showing a button
    // that has no parent would open it as a window of its own.
    column->addLayout(header);
    m_screen = new Screen(this);
    column->addWidget(m_screen, 1);

    connect(&m_camera, &AsciiCamera::stateChanged, this, &AsciiCamWidget::refresh);
    connect(&m_camera, &AsciiCamera::linesChanged, m_screen, qOverload<>(&QWidget::update));
    // No signal has come yet, so the first look is set by hand.
    refresh();
}

// Chosen from the camera's state by the same rule refresh() uses for visibility, so it is right
// even while the widget itself is not on screen.
OutlineButton* AsciiCamWidget::button() const
{
    return m_camera.state() == AsciiCamera::running ? m_stop : m_start;
}

QString AsciiCamWidget::indicator() const
{
    return m_indicator->text();
}

QString AsciiCamWidget::message() const
{
    const QString& state = m_camera.state();
    if (state == AsciiCamera::denied)
        return kDenied;
    if (state == AsciiCamera::running || !m_camera.lines().isEmpty())
        return {};
    if (state == AsciiCamera::off)
        return kOff;
    // Any other state is itself the text to show.
    return state;
}

// Derives the whole header from the camera's state and the theme, keeping nothing of its own, so
// it can be called at any time and in any order.
void AsciiCamWidget::refresh()
{
    const bool running = m_camera.state() == AsciiCamera::running;
    const CyberTheme& t = theme();
    m_start->setColor(t.okColor());
    m_stop->setColor(t.alertColor());
    m_start->setVisible(!running);
    m_stop->setVisible(running);
    m_indicator->setText(running ? QStringLiteral("● LIVE") : QStringLiteral("○ OFF"));
    QPalette palette = m_indicator->palette();
    palette.setColor(QPalette::WindowText, running ? t.alertColor() : ChromeStyle::faded(t.fgColor(), 0.5));
    m_indicator->setPalette(palette);
    m_screen->update();
}

void AsciiCamWidget::themeChanged()
{
    refresh();
}

void AsciiCamWidget::contextChanged()
{
    // Only the loss of activity is acted on; a context that turns active again leaves the camera
    // as it is.
    if (!context().widgetsActive)
        m_camera.stop();
}

void AsciiCamWidget::hideEvent(QHideEvent* event)
{
    m_camera.stop();
    CyberWidget::hideEvent(event);
}

WidgetKindRow AsciiCamWidget::kindRow()
{
    return widgetKindRow<AsciiCamWidget>({.id = "cam",
                                          .title = "ASCII CAM",
                                          .category = WidgetCategory::fun,
                                          .symbol = "camera",
                                          .blurb = "Live camera as ASCII (off by default)"});
}
