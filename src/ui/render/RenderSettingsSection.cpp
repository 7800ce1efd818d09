/*
 * Binds three combo boxes and a coloured status line to the shared RenderSettings. A user's pick
 * travels from the item's data through a setter into the settings, and the changed signal then
 * runs refresh(), which reads the settings back into the boxes and the line. The settings stay the
 * one source of truth, and since they are held by reference they must outlive this widget.
 */
#include "ui/render/RenderSettingsSection.h"

#include "core/term/RenderSettings.h"
#include "ui/kit/ChromeStyle.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Each item carries its enum value as int data. The handlers and refresh() go by that data and not
// by position, so reordering the cases does not break them.
template <typename T, size_t N> QComboBox* picker(const std::array<T, N>& cases, QString (*label)(T), QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (T c : cases)
        box->addItem(label(c), int(c));
    return box;
}

} // namespace

RenderSettingsSection::RenderSettingsSection(const CyberTheme& theme, RenderSettings& render, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_render(render)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel(QStringLiteral("RENDERING"), this);
    m_header->setFont(ChromeStyle::mono(11, QFont::DemiBold));
    column->addWidget(m_header);

    // The form has no parent until addLayout() below hands it to the column.
    auto* form = new QFormLayout();
    m_renderer = picker(TermRenderers::all, &TermRenderers::label, this);
    m_fx = picker(TermFXs::all, &TermFXs::label, this);
    m_parser = picker(TermParsers::all, &TermParsers::label, this);
    for (auto [title, box] :
         {std::pair{"Renderer", m_renderer}, std::pair{"FX", m_fx}, std::pair{"Parser", m_parser}}) {
        auto* label = new QLabel(QString::fromLatin1(title), this);
        m_labels << label;
        form->addRow(label, box);
    }
    column->addLayout(form);
    m_status = new QLabel(this);
    m_status->setFont(ChromeStyle::mono(10));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    // activated() fires for a user's pick and not for setCurrentIndex(), so refresh() cannot loop
    // back into the setters.
    connect(m_renderer, &QComboBox::activated, this,
            [this](int index) { m_render.setRenderer(TermRenderer(m_renderer->itemData(index).toInt())); });
    connect(m_fx, &QComboBox::activated, this,
            [this](int index) { m_render.setFx(TermFX(m_fx->itemData(index).toInt())); });
    connect(m_parser, &QComboBox::activated, this,
            [this](int index) { m_render.setParser(TermParser(m_parser->itemData(index).toInt())); });
    connect(&m_render, &RenderSettings::changed, this, &RenderSettingsSection::refresh);
    refresh();
}

void RenderSettingsSection::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    refresh();
}

QString RenderSettingsSection::statusText() const
{
    // A failure is reported before an active GPU. The last return also covers a GPU renderer that
    // is chosen but not active yet, so the line names what draws and not what was picked.
    const QString classic = TermRenderers::label(TermRenderer::classic);
    if (m_render.gpuFailure())
        return QStringLiteral("● GPU unavailable (") + *m_render.gpuFailure() + QStringLiteral(") — using ") + classic;
    if (m_render.activeGpu())
        return QStringLiteral("● GPU renderer active") +
               (m_render.activeGlow() ? QStringLiteral(" · Neon Glow") : QStringLiteral(" · Clean"));
    return QStringLiteral("● ") + classic + QStringLiteral(" (QPainter)");
}

QColor RenderSettingsSection::statusColor() const
{
    if (m_render.gpuFailure())
        return CyberTheme::color(m_theme.alert);
    if (m_render.activeGpu())
        return CyberTheme::color(m_theme.ok);
    return CyberTheme::color(m_theme.muted);
}

void RenderSettingsSection::refresh()
{
    m_header->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(CyberTheme::color(m_theme.primary))));
    for (QLabel* label : m_labels)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(CyberTheme::color(m_theme.fg))));
    {
        // The blockers keep currentIndexChanged() from reaching listeners while the boxes are
        // synchronised, and they end with this scope. A value missing from a box makes findData()
        // return -1, which leaves that box with no selection.
        const QSignalBlocker a(m_renderer), b(m_fx), c(m_parser);
        m_renderer->setCurrentIndex(m_renderer->findData(int(m_render.renderer())));
        m_fx->setCurrentIndex(m_fx->findData(int(m_render.fx())));
        m_parser->setCurrentIndex(m_parser->findData(int(m_render.parser())));
    }
    // The effect can be picked as soon as the GPU renderer is chosen, even before it draws; a
    // failure locks the box.
    m_fx->setEnabled(m_render.renderer() == TermRenderer::gpu && !m_render.gpuFailure());
    m_status->setText(statusText());
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(statusColor())));
}
