/*
 * Shows one labelled colour and reports the colours the user tries in a dialog. setColor() stores
 * the colour, rewrites the hex text if there is one and repaints the swatch, which reads the
 * colour back from the row as it paints. The dialog's colours go out through picked() and leave
 * the stored one alone, so the row itself changes only when setColor() is called.
 */
#include "ui/theme/ColorWell.h"

#include "core/theme/ThemeCodec.h"
#include "core/theme/ThemeEditor.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// The colour itself in a rounded frame, as wide as two text lines are tall.
class Swatch : public Keyless<QAbstractButton> {
public:
    explicit Swatch(ColorWell& well) : Keyless(&well), m_well(well)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {38, 20}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Half a pixel in on each side keeps the 1-pixel pen, centred on the outline, inside the
        // widget: 38×20 gives a 37×19 frame, and the colour 3 pixels further in covers 31×13.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(ChromeStyle::secondaryText(palette()), 1));
        painter.setBrush(palette().color(QPalette::Button));
        painter.drawRoundedRect(frame, 4, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_well.color());
        painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 2, 2);
    }

private:
    ColorWell& m_well;
};

} // namespace

ColorWell::ColorWell(const QString& label, bool showsHex, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_label = new QLabel(label, this);
    m_label->setFixedWidth(labelWidth);
    row->addWidget(m_label);
    if (showsHex) {
        m_hex = new QLabel(this);
        m_hex->setFont(ChromeStyle::mono(11));
        row->addWidget(m_hex);
    } else {
        m_label->setFont(ChromeStyle::system(11));
    }
    row->addStretch(1);
    m_swatch = new Swatch(*this);
    m_swatch->setAccessibleName(label);
    row->addWidget(m_swatch);
    connect(m_swatch, &QAbstractButton::clicked, this, &ColorWell::openDialog);
    // Comes after the swatch is made, because setColor() repaints it.
    setColor(Qt::black);
    tintHex();
}

QString ColorWell::label() const
{
    return m_label->text();
}

void ColorWell::setColor(const QColor& color)
{
    m_color = color;
    if (m_hex)
        m_hex->setText(ThemeCodec::hex(ThemeEditor::hexValue(color)));
    m_swatch->update();
}

void ColorWell::changeEvent(QEvent* event)
{
    // The hex text is the secondary colour of whatever window the row ends up in.
    if (event->type() == QEvent::PaletteChange)
        tintHex();
    QWidget::changeEvent(event);
}

void ColorWell::tintHex()
{
    if (!m_hex)
        return;
    // The tint is read from the row's palette, since the label's own WindowText is set here and so
    // no longer follows the window.
    QPalette palette = m_hex->palette();
    palette.setColor(QPalette::WindowText, ChromeStyle::secondaryText(this->palette()));
    m_hex->setPalette(palette);
}

void ColorWell::openDialog()
{
    // The dialog deletes itself when closed, which empties this pointer; until then another click
    // brings the open one forward.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // Copied for the cancel handler: setColor() may be called while the dialog is open, and
    // m_color would then no longer be the colour to go back to.
    const QColor before = m_color;
    m_dialog = new QColorDialog(before, window());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setWindowTitle(label());
    m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    connect(m_dialog, &QColorDialog::currentColorChanged, this, &ColorWell::picked);
    // The accepted colour is reported even if it was already sent while being tried, so listeners
    // must cope with repeats.
    connect(m_dialog, &QColorDialog::colorSelected, this, &ColorWell::picked);
    connect(m_dialog, &QDialog::rejected, this, [this, before] { emit picked(before); });
    m_dialog->open();
}
