/*
 * Shows thermal and power readings as painted text lines, with a waiting message in their place
 * until the first reading arrives. The poller asks for a reading, a worker reads it from m_root,
 * and present() stores it back on the widget before refresh() turns it into lines and hands them
 * to ThermalLines. That inner widget sizes itself from the same fonts it paints with. Theme and
 * context changes go through refresh() too, so message, lines and text scale are set in one place.
 */
#include "ui/system/ThermalPowerWidget.h"

#include "core/base/Run.h"
#include "core/system/PowerProbe.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetMessage.h"

#include <QPainter>
#include <QVBoxLayout>

using ThermalPowerRows::Line;

// The reading's lines, painted: labels in a fixed column, values in bold beside them.
class ThermalLines : public QWidget {
public:
    // This is the width at scale 1; labelColumn() multiplies it, so at scale 1.5 the values start
    // after 117 pixels plus the gap. The gap and the line spacing below do not scale.
    static constexpr qreal labelWidth = 78;
    static constexpr qreal gap = 6;
    static constexpr qreal spacing = 4;

    // The owner is still under construction when it makes this object, so only the reference may
    // be stored here. Its theme is first read when painting.
    explicit ThermalLines(const ThermalPowerWidget& owner) : QWidget(nullptr), m_owner(owner)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // A scale of zero or less falls back to 1, since the font size and label column are multiplied
    // by it. The vertical policy is fixed, so updateGeometry() is what makes the layout take up a
    // new number of lines.
    void set(const QList<Line>& lines, double scale)
    {
        m_lines = lines;
        m_scale = scale > 0 ? scale : 1.0;
        updateGeometry();
        update();
    }

    QFont font(bool bold) const { return ChromeStyle::mono(11 * m_scale, bold ? QFont::Bold : QFont::Normal); }
    qreal lineHeight(const Line& line) const
    {
        // Must pick fonts of the same height as paintEvent() does, or the lines drawn would run
        // past the height reported to the layout.
        return QFontMetricsF(line.kind == Line::Kind::note ? WidgetFonts::small() : font(true)).height();
    }

    QSize sizeHint() const override { return {int(labelColumn() + 120), heightOf(m_lines)}; }

    // Takes the lines as an argument so that lines not on show can be measured as well. Spacing is
    // added after each line and the last one taken off again: three lines of 15 give 3 * 19 - 4 =
    // 53. An empty list would give -4, hence the floor at zero.
    int heightOf(const QList<Line>& lines) const
    {
        qreal h = 0;
        for (const Line& line : lines)
            h += lineHeight(line) + spacing;
        return int(std::ceil(std::max<qreal>(h - spacing, 0)));
    }

protected:
    // The labels' column grows with their font, so a wider drawer's larger text still fits it.
    qreal labelColumn() const { return labelWidth * m_scale; }

    // One run in `box`, ending in "…" where it is too long for it.
    static void line(QPainter& p, const QRectF& box, const QString& text)
    {
        // In a very narrow widget the box behind the label column gets a negative width, which is
        // treated as no room.
        const QString fits = QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, std::max<qreal>(0, box.width()));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, fits);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const CyberTheme& theme = m_owner.theme();
        qreal y = 0;
        for (const Line& entry : m_lines) {
            const qreal h = lineHeight(entry);
            if (entry.kind == Line::Kind::note) {
                p.setFont(WidgetFonts::small());
                p.setPen(m_owner.toneColor(entry.tone));
                line(p, QRectF(0, y, width(), h), entry.value);
            } else {
                p.setFont(font(false));
                p.setPen(CyberTheme::color(theme.fg, 0.6));
                line(p, QRectF(0, y, labelColumn(), h), entry.label);
                qreal x = labelColumn() + gap;
                const QFont value = entry.kind == Line::Kind::row ? font(true) : font(false);
                p.setFont(value);
                p.setPen(m_owner.toneColor(entry.tone));
                line(p, QRectF(x, y, width() - x, h), entry.value);
                // The bar follows the value's full, unshortened width, in a tone of its own. It
                // gets only what is left of the row, so it is the first part to be cut short.
                if (entry.kind == Line::Kind::battery) {
                    x += QFontMetricsF(value).horizontalAdvance(entry.value) + gap;
                    p.setPen(m_owner.toneColor(entry.barTone));
                    line(p, QRectF(x, y, width() - x, h), entry.bar);
                }
            }
            y += h + spacing;
        }
    }

private:
    const ThermalPowerWidget& m_owner;
    QList<Line> m_lines;
    double m_scale = 1.0;
};

ThermalPowerWidget::ThermalPowerWidget(const CyberTheme& theme, QWidget* parent)
    : ThermalPowerWidget(theme, QStringLiteral("/"), parent)
{
}

ThermalPowerWidget::ThermalPowerWidget(const CyberTheme& theme, const QString& root, QWidget* parent)
    : CyberWidget(theme, parent), m_root(root), m_hasBattery(PowerProbe::hasBattery(root)), m_poller(new Poller(this)),
      m_waiting(new WidgetMessage(theme, ThermalPowerRows::waiting, std::nullopt, this)),
      m_lines(new ThermalLines(*this))
{
    // The widget was created without a parent; from here on it is owned by this one and deleted
    // with it.
    m_lines->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_waiting);
    column->addWidget(m_lines);
    column->addStretch(1);
    refresh();
    contextChanged();
}

void ThermalPowerWidget::contextChanged()
{
    refresh();
    // The worker gets its own copy of the root path and touches no member of the widget. The
    // result step presents the reading first and calls done() after that, so the poller is not
    // told of an end while a read is still under way.
    m_poller->poll(ThermalPowerRows::period, context().widgetsActive, QString(), [this](Poller::Done done) {
        Run::offMain<PowerReading>(
            this, [root = m_root] { return PowerProbe::read(root, QDBusConnection::systemBus()); },
            [this, done](PowerReading reading) {
                present(reading);
                done();
            });
    });
}

void ThermalPowerWidget::present(const PowerReading& reading)
{
    m_reading = reading;
    refresh();
}

bool ThermalPowerWidget::showsWaiting() const
{
    // Asks for the message's own hidden flag, because isVisible() would also be false whenever a
    // parent is not on screen.
    return !m_waiting->isHidden();
}

void ThermalPowerWidget::refresh()
{
    m_waiting->setTheme(theme());
    // Exactly one of the message and the lines is shown, depending on whether a reading has been
    // stored.
    m_waiting->setVisible(!m_reading);
    m_lines->setVisible(m_reading.has_value());
    m_lines->set(m_reading ? ThermalPowerRows::lines(*m_reading) : QList<Line>(), context().widgetPanelScale);
}

QSize ThermalPowerWidget::minimumSizeHint() const
{
    if (m_reading)
        return {0, m_lines->sizeHint().height()};
    // The lines this machine's reading will have, with every battery line where it has a battery.
    PowerReading likely;
    if (m_hasBattery) {
        likely.hasBattery = true;
        likely.percent = 100;
        likely.watts = -1;
        likely.minutesLeft = 60;
    }
    // Measured with the scale refresh() last set, and without handing the lines over, so the
    // waiting message stays on show. The width of 0 leaves the width to the drawer.
    return {0, m_lines->heightOf(ThermalPowerRows::lines(likely))};
}

WidgetKindRow ThermalPowerWidget::kindRow()
{
    return widgetKindRow<ThermalPowerWidget>({.id = "thermal",
                                              .title = "THERMAL & POWER",
                                              .category = WidgetCategory::useful,
                                              .symbol = "thermometer.medium",
                                              .blurb = "Thermal pressure, battery, watts, power-saver profile"});
}
