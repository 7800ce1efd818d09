#include "ui/ambient/MatrixRainWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "core/widgetkit/WidgetConfig.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"

#include <QDateTime>
#include <QPainter>

namespace {

double wallSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

MatrixRainWidget::MatrixRainWidget(const CyberTheme& theme, QWidget* parent)
    : MatrixRainWidget(theme, wallSeconds, QRandomGenerator::global(), parent)
{
}

MatrixRainWidget::MatrixRainWidget(const CyberTheme& theme, Clock clock, QRandomGenerator* random, QWidget* parent)
    : CyberWidget(theme, parent), m_clock(std::move(clock)), m_model(m_clock(), random), m_poller(new Poller(this))
{
    setFont(WidgetFonts::mono());
    schedule();
}

QColor MatrixRainWidget::rainColor() const
{
    return CyberTheme::color(RainModel::rainColor(
        theme(), value(context().widgetConfig, QStringLiteral("color"), QStringLiteral("accent"))));
}

void MatrixRainWidget::frame()
{
    const WidgetConfig& config = context().widgetConfig;
    m_model.speed = RainModel::speedSetting(value(config, QStringLiteral("speed"), {}));
    // Splitting the set into graphemes is most of a frame's own work, so it waits for the settings to change.
    QString charset = value(config, QStringLiteral("charset"), QStringLiteral("katakana"));
    QString chars = value(config, QStringLiteral("chars"), {});
    if (m_model.glyphs.isEmpty() || charset != m_charset || chars != m_chars) {
        QStringList glyphs = RainModel::charset(charset, chars);
        if (glyphs != m_model.glyphs)
            m_model.glyphs = std::move(glyphs);
        m_charset = std::move(charset);
        m_chars = std::move(chars);
    }
    m_model.step(RainModel::fit(width()), RainModel::fit(height()), m_clock());
    update();
}

void MatrixRainWidget::contextChanged()
{
    schedule();
}

void MatrixRainWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    // The columns appear with the panel, without moving while the slot may not run.
    if (m_model.drops.empty())
        m_model.step(RainModel::fit(width()), RainModel::fit(height()), m_model.last);
}

void MatrixRainWidget::schedule()
{
    m_poller->poll(frameInterval, context().widgetsActive, {}, [this] { frame(); });
}

void MatrixRainWidget::paintEvent(QPaintEvent*)
{
    if (m_laidOutFor != m_model.glyphs) {
        m_laidOut.clear();
        m_laidOutFor = m_model.glyphs;
    }
    QPainter p(this);
    p.setFont(font());
    const QColor head = CyberTheme::color(theme().fg);
    const QColor trail = rainColor();
    const int rows = RainModel::fit(height());
    for (const RainModel::Cell& cell : m_model.cells(rows)) {
        const QString& glyph = m_model.glyphs[cell.glyph];
        auto found = m_laidOut.find(glyph);
        if (found == m_laidOut.end()) {
            QStaticText text(glyph);
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font());
            found = m_laidOut.insert(glyph, text);
        }
        QColor color = cell.k == 0 ? head : trail;
        if (cell.k > 0)
            color.setAlphaF(float(RainModel::trailOpacity(cell.k)));
        p.setPen(color);
        const QSizeF size = found->size();
        const QPointF centre(RainModel::cell * cell.col + RainModel::cell / 2,
                             RainModel::cell * cell.row + RainModel::cell / 2);
        p.drawStaticText(centre - QPointF(size.width() / 2, size.height() / 2), *found);
    }
}

WidgetKindRow MatrixRainWidget::kindRow()
{
    return widgetKindRow<MatrixRainWidget>({.id = "matrix",
                                            .title = "MATRIX RAIN",
                                            .category = WidgetCategory::eyeCandy,
                                            .symbol = "chevron.left.forwardslash.chevron.right",
                                            .blurb = "Falling code rain"},
                                           AmbientWidgetRules::matrix());
}
