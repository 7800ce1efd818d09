/*
 * Shows a small text animal beside its name, the processor load and the idle time, and lets the
 * user rename it in place. The poller calls refresh, which feeds both sources into m_pet, and
 * showState copies the result to the labels and the art. restyle sets fonts and fixed colours and
 * ends in showState, because the accent depends on theme and mood together. While renaming, the
 * typed text lives in m_draft, whereas m_shownName holds the name on the label and follows the
 * slot's settings.
 */
#include "ui/ambient/GlitchPetWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "platform/UserIdleSeconds.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/Poller.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace {

// The cat's four lines in the mood's colour with a glow of the same colour.
class PetArt : public QWidget {
public:
    explicit PetArt(QWidget* parent) : QWidget(parent) {}

    // Stores what paintEvent needs and fits the widget to the lines. The font becomes the widget's
    // own, and paintEvent reads it back from there, so the text is painted with the font it was
    // measured with.
    void setArt(const GlitchPetArt::Frame& lines, const QColor& color, double glow, double radius, const QFont& font)
    {
        m_lines = lines;
        m_color = color;
        m_glow = glow;
        m_radius = radius;
        setFont(font);
        const QFontMetricsF metrics(font);
        double width = 0;
        for (const QString& line : m_lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        // The size is fixed to the widest line plus 2, so the layout gives the art exactly this
        // room; it has to be worked out again for each new frame, font or scale.
        setFixedSize(QSizeF(width + 2, metrics.height() * double(m_lines.size())).toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(font());
        const auto draw = [&](QPainter& painter) {
            painter.setFont(font());
            // drawText with a point takes the baseline, so the first line starts one ascent below
            // the top edge.
            double y = metrics.ascent();
            for (const QString& line : m_lines) {
                painter.drawText(QPointF(0, y), line);
                y += metrics.height();
            }
        };
        QColor shadow = m_color;
        // QColor takes alpha from 0 to 1 only. A glow of 1 gives 0.7, while a glow of 2 would give
        // 1.4 and is held at 1.
        shadow.setAlphaF(float(std::clamp(0.7 * m_glow, 0.0, 1.0)));
        NeonShadow::paint(p, QRectF(rect()).adjusted(-8, -8, 8, 8), m_radius, shadow, draw);
        p.setPen(m_color);
        draw(p);
    }

private:
    GlitchPetArt::Frame m_lines;
    QColor m_color;
    double m_glow = 0;
    double m_radius = 3;
};

QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Left to itself, QLabel guesses the format and would render text that looks like HTML as
    // markup; the name comes from the user, so it is shown literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

GlitchPetWidget::GlitchPetWidget(const CyberTheme& theme, QWidget* parent)
    : GlitchPetWidget(
          theme,
          // The sampler is the widget's own, made on first use, so no other widget moves its baseline.
          [sampler = std::shared_ptr<SystemSampler>()]() mutable {
              // The lambda has to be copyable to fit in a std::function, which a shared_ptr allows
              // and a unique_ptr would not. It is mutable so that the first call can fill the
              // capture.
              if (!sampler)
                  sampler = std::make_shared<SystemSampler>();
              return sampler->cpu();
          },
          UserIdleSeconds::current, parent)
{
}

GlitchPetWidget::GlitchPetWidget(const CyberTheme& theme, LoadSource load, IdleSource idle, QWidget* parent)
    : CyberWidget(theme, parent), m_load(std::move(load)), m_idle(std::move(idle)), m_poller(new Poller(this))
{
    m_title = plainLabel(this);
    m_title->setText(QStringLiteral("GLITCH PET"));
    m_mood = plainLabel(this);
    m_art = new PetArt(this);
    m_name = plainLabel(this);
    m_name->setToolTip(QStringLiteral("Double-click to rename"));
    // QLabel has no double-click signal, so eventFilter watches the label's events instead.
    m_name->installEventFilter(this);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("NAME"));
    m_field->setFrame(false);
    m_field->hide();
    // textEdited fires for the user's edits but not for setText, so m_draft follows the typing
    // while beginRename sets draft and field itself.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft = text; });
    connect(m_field, &QLineEdit::returnPressed, this, &GlitchPetWidget::commitName);
    m_cpu = plainLabel(this);
    m_idleLine = plainLabel(this);
    m_hint = plainLabel(this);
    m_hint->setText(QStringLiteral("⚙ rename · double-click name"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    header->addStretch();
    header->addSpacing(4);
    header->addWidget(m_mood, 0, Qt::AlignBaseline);
    column->addLayout(header);
    auto* row = new QHBoxLayout;
    row->addWidget(m_art, 0, Qt::AlignVCenter);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(4);
    facts->addWidget(m_name);
    facts->addWidget(m_field);
    facts->addWidget(m_cpu);
    facts->addWidget(m_idleLine);
    row->addLayout(facts);
    row->addStretch();
    // restyle finds this row as item 1 of the column, after the header. Anything inserted above it
    // would shift that index and leave the row's spacing unscaled.
    column->addLayout(row);
    column->addWidget(m_hint);
    column->addStretch();

    // Set before restyle, which ends in showState and writes m_shownName to the label.
    m_shownName = resolvedName();
    m_draft = m_shownName;
    restyle();
    schedule();
}

QString GlitchPetWidget::resolvedName() const
{
    return GlitchPetName::resolved(context().widgetConfig);
}

// The load covers the time since the previous call of m_load, so each extra refresh also shortens
// the span that the next reading measures.
void GlitchPetWidget::refresh(bool animate)
{
    m_pet.refresh(m_load(), m_idle(), animate);
    showState();
}

void GlitchPetWidget::beginRename()
{
    m_draft = resolvedName();
    m_editing = true;
    m_field->setText(m_draft);
    m_name->hide();
    m_field->show();
    // With the whole name selected, the first key typed replaces it.
    m_field->selectAll();
    emit typingStarted(m_field);
}

// Runs on Return. The label is not set from the draft: showState writes m_shownName, which changes
// only when contextChanged finds a new name in the settings.
void GlitchPetWidget::commitName()
{
    m_draft = GlitchPetName::sanitize(m_draft);
    context().widgetSetConfig(GlitchPetName::key, m_draft);
    // Cleared after the settings are written, so a contextChanged that arrives during that call
    // still counts as editing and leaves m_draft alone.
    m_editing = false;
    m_field->hide();
    m_name->show();
    showState();
}

// A new name in the settings updates the label even during a rename, but the draft is replaced
// only while the field is closed, so typing is not lost.
void GlitchPetWidget::contextChanged()
{
    const QString name = resolvedName();
    if (name != m_shownName) {
        m_shownName = name;
        if (!m_editing)
            m_draft = name;
    }
    // The panel scale is part of the context, so fonts and spacings are set again along with the
    // poll.
    restyle();
    schedule();
}

void GlitchPetWidget::themeChanged()
{
    restyle();
}

void GlitchPetWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Only a show made by the application resets the draft and takes a new baseline.
    if (event->spontaneous())
        return;
    m_draft = resolvedName();
    m_load(); // the baseline: the first figure needs a second sample
    refresh(false);
}

bool GlitchPetWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::MouseButtonDblClick) {
        beginRename();
        // Returning true ends the double-click here, so the label does not handle it as well.
        return true;
    }
    return CyberWidget::eventFilter(watched, event);
}

void GlitchPetWidget::schedule()
{
    m_poller->poll(GlitchPet::tickInterval, context().widgetsActive, {}, [this] { refresh(true); });
}

void GlitchPetWidget::restyle()
{
    const double scale = context().widgetPanelScale;
    const auto layoutOf = [](QWidget* w) { return w->layout(); };
    if (auto* column = qobject_cast<QVBoxLayout*>(layoutOf(this))) {
        // Layout spacing is a whole number, so the scaled value is rounded: at a scale of 1.25, 6
        // becomes 7.5 and then 8.
        column->setSpacing(int(std::lround(6 * scale)));
        if (auto* row = qobject_cast<QHBoxLayout*>(column->itemAt(1)->layout()))
            row->setSpacing(int(std::lround(12 * scale)));
    }
    m_title->setFont(ChromeStyle::mono(10 * scale, QFont::Bold));
    ChromeStyle::setTextColor(m_title, CyberTheme::color(theme().secondary));
    m_mood->setFont(ChromeStyle::mono(10 * scale, QFont::DemiBold));
    const QFont nameFont = ChromeStyle::mono(14 * scale, QFont::ExtraBold);
    m_name->setFont(nameFont);
    ChromeStyle::setTextColor(m_name, CyberTheme::color(theme().fg));
    m_field->setFont(nameFont);
    // The field sits on the panel like the name it replaces, not on the platform's white box.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; "
                                          "border-bottom: 1px solid %2; selection-background-color: %3; "
                                          "selection-color: %4; }")
                               .arg(ChromeStyle::css(CyberTheme::color(theme().fg)),
                                    ChromeStyle::css(CyberTheme::color(theme().primary, 0.6)),
                                    ChromeStyle::css(CyberTheme::color(theme().primary, 0.45)),
                                    ChromeStyle::css(CyberTheme::color(theme().fg))));
    // The load line gets only its font here, as does the mood label above; their colours depend on
    // the latest reading and are set in showState.
    m_cpu->setFont(ChromeStyle::mono(10 * scale));
    m_idleLine->setFont(ChromeStyle::mono(10 * scale));
    ChromeStyle::setTextColor(m_idleLine, CyberTheme::color(theme().fg, 0.55));
    m_hint->setFont(ChromeStyle::mono(9 * scale));
    ChromeStyle::setTextColor(m_hint, CyberTheme::color(theme().fg, 0.4));
    showState();
}

// Takes no reading of its own, so it can be called after a change of style or name without
// disturbing the load baseline.
void GlitchPetWidget::showState()
{
    const double scale = context().widgetPanelScale;
    const QColor accent = CyberTheme::color(m_pet.mood.accent(theme()));
    m_mood->setText(m_pet.mood.label());
    ChromeStyle::setTextColor(m_mood, accent);
    // The header knows m_art only as a QWidget because PetArt is local to this source file. The
    // cast holds as long as the constructor creates m_art as a PetArt.
    static_cast<PetArt*>(m_art)->setArt(m_pet.art(), accent, theme().glow,
                                        m_pet.mood == GlitchPetMood::stressed ? 5 : 3,
                                        ChromeStyle::mono(13 * scale, QFont::Bold));
    m_name->setText(m_shownName);
    m_cpu->setText(m_pet.cpuCaption());
    // The threshold itself already counts as stress, so a load exactly at stressCPU is shown in
    // the alert colour.
    ChromeStyle::setTextColor(m_cpu, m_pet.cpu >= GlitchPetLogic::stressCPU ? CyberTheme::color(theme().alert)
                                                                            : CyberTheme::color(theme().fg, 0.65));
    m_idleLine->setText(m_pet.idleCaption());
}

WidgetKindRow GlitchPetWidget::kindRow()
{
    return widgetKindRow<GlitchPetWidget>(
        {.id = "glitchpet",
         .title = "GLITCH PET",
         .category = WidgetCategory::fun,
         .symbol = "hare",
         .blurb = "Tiny ASCII critter (default RABBIT): CPU + idle moods, renameable"},
        AmbientWidgetRules::glitchpet());
}
