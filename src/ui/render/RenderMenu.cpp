/*
 * Shows the current renderer state as a small outlined tool button and offers the renderer and
 * effect choices in its popup menu. The menu actions write to the shared RenderSettings, and its
 * changed signal leads back to refresh(), which reads the settings again and updates the label,
 * icon, ticks and disabled line. A change made elsewhere through the same settings object
 * therefore shows up here too. The settings are held by reference and must outlive the button.
 */
#include "ui/render/RenderMenu.h"

#include "core/term/RenderSettings.h"
#include "ui/kit/ChromeStyle.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Three four-pointed stars, a large one and two small, drawn in the state colour.
QIcon sparkles(const QColor& color, int size, qreal dpr)
{
    // The pixmap is sized in device pixels and then told its ratio, so the drawing below stays in
    // logical units: size 12 at ratio 2 gives 24 by 24 pixels, yet the large star's centre is
    // still at x = 4.8.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const auto star = [&p](QPointF c, qreal r) {
        // Each side curves towards a control point 0.28 r from the centre on both axes. At 0.5 r
        // the sides would be straight and the star a plain diamond; smaller values pinch it more.
        const qreal w = r * 0.28; // waist
        QPainterPath path(QPointF(c.x(), c.y() - r));
        path.quadTo(QPointF(c.x() + w, c.y() - w), QPointF(c.x() + r, c.y()));
        path.quadTo(QPointF(c.x() + w, c.y() + w), QPointF(c.x(), c.y() + r));
        path.quadTo(QPointF(c.x() - w, c.y() + w), QPointF(c.x() - r, c.y()));
        path.quadTo(QPointF(c.x() - w, c.y() - w), QPointF(c.x(), c.y() - r));
        p.drawPath(path);
    };
    const qreal s = size;
    star(QPointF(s * 0.40, s * 0.58), s * 0.38);
    star(QPointF(s * 0.80, s * 0.22), s * 0.18);
    star(QPointF(s * 0.82, s * 0.80), s * 0.14);
    // The painter has to release the pixmap before the icon copies it.
    p.end();
    return QIcon(pm);
}

} // namespace

RenderMenu::RenderMenu(const CyberTheme& theme, RenderSettings& render, QWidget* parent)
    : Keyless(parent), m_theme(theme), m_render(render)
{
    setFont(ChromeStyle::chrome());
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setToolTip(QStringLiteral("Terminal renderer and FX (OpenGL spike)"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_menu = new QMenu(this);
    ChromeStyle::styleMenu(m_menu, m_theme);
    m_menu->addSection(QStringLiteral("Renderer"));
    m_renderers = new QActionGroup(this);
    for (TermRenderer r : TermRenderers::all) {
        QAction* a = m_menu->addAction(TermRenderers::label(r));
        a->setCheckable(true);
        a->setData(int(r));
        m_renderers->addAction(a);
        // triggered() comes from the user's choice and not from setChecked(), so refresh() can
        // move the ticks without writing back to the settings.
        connect(a, &QAction::triggered, this, [this, r] { m_render.setRenderer(r); });
    }
    m_menu->addSection(QStringLiteral("FX"));
    m_effects = new QActionGroup(this);
    for (TermFX fx : TermFXs::all) {
        QAction* a = m_menu->addAction(TermFXs::label(fx));
        a->setCheckable(true);
        a->setData(int(fx));
        m_effects->addAction(a);
        connect(a, &QAction::triggered, this, [this, fx] { m_render.setFx(fx); });
    }
    m_failure = m_menu->addAction(QString());
    m_failure->setEnabled(false);
    setMenu(m_menu);

    connect(&m_render, &RenderSettings::changed, this, &RenderMenu::refresh);
    // The signal reports later changes only, so the first state is read here.
    refresh();
}

void RenderMenu::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    ChromeStyle::styleMenu(m_menu, m_theme);
    refresh();
}

QColor RenderMenu::stateColor() const
{
    if (m_render.gpuFailure())
        return CyberTheme::color(m_theme.alert);
    if (m_render.activeGpu())
        return CyberTheme::color(m_theme.ok);
    return CyberTheme::color(m_theme.fg, 0.7);
}

void RenderMenu::refresh()
{
    const QColor c = stateColor();
    setText(m_render.statusLabel());
    setIcon(sparkles(c, 12, devicePixelRatioF()));
    setIconSize(QSize(12, 12));
    // The inner arg() chain builds the colour first, with alpha to three decimals (0.7 becomes
    // 0.700). The one outer argument then fills both the text and border places.
    setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %1; border-radius: 4px;"
                                 " padding: 3px 8px; background: transparent; }"
                                 "QToolButton::menu-indicator { image: none; width: 0px; }")
                      .arg(QStringLiteral("rgba(%1, %2, %3, %4)")
                               .arg(c.red())
                               .arg(c.green())
                               .arg(c.blue())
                               .arg(c.alphaF(), 0, 'f', 3)));

    // The tick marks what draws now, which is the classic renderer whenever the GPU view is not running
    // (a failure, or software GL); the disabled line under the choices says why.
    const TermRenderer drawing = m_render.activeGpu() ? TermRenderer::gpu : TermRenderer::classic;
    for (QAction* a : m_renderers->actions())
        a->setChecked(TermRenderer(a->data().toInt()) == drawing);
    // This goes by the chosen renderer and not by the one drawing, so an effect can already be
    // picked while the GPU view has yet to start.
    const bool fxEnabled = m_render.renderer() == TermRenderer::gpu && !m_render.gpuFailure();
    for (QAction* a : m_effects->actions()) {
        a->setChecked(TermFX(a->data().toInt()) == m_render.fx());
        a->setEnabled(fxEnabled);
    }
    // With GPU chosen, not active and no failure reported, drawing is classic, so this is true and
    // the waiting text shows. A reported failure takes precedence over that text.
    const bool fellBack = m_render.renderer() != drawing;
    m_failure->setVisible(m_render.gpuFailure().has_value() || fellBack);
    m_failure->setText(m_render.gpuFailure() ? QStringLiteral("GPU unavailable: ") + *m_render.gpuFailure()
                       : fellBack            ? QStringLiteral("GPU chosen; the classic renderer draws until it starts")
                                             : QString());
}
