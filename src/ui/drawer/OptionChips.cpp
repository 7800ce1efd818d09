/*
 * Shows a set of options as clickable chips that wrap like text, using FlowLayout's static
 * functions on plain child widgets instead of a layout object. A click travels from the chip to
 * the `pick` callback and changes nothing here; the highlight moves only when the owner calls
 * setSelected(). Every change of selection or width leads to arrange(), which both measures and
 * places the chips. Arrow keys reach the group through an event filter on each chip.
 */
#include "ui/drawer/OptionChips.h"

#include "ui/drawer/FloatingPanel.h"
#include "ui/drawer/FlowLayout.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kSpacing = 6;

// One chip. Its label is bold while selected, so its ideal width depends on the selection.
class Chip final : public Keyless<QAbstractButton> {
public:
    Chip(const CyberTheme& theme, const QString& label, QWidget* parent) : Keyless(parent), m_theme(theme)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
    }

    void setSelected(bool selected)
    {
        if (m_selected == selected)
            return;
        m_selected = selected;
        // The switch between bold and normal changes sizeHint(), so a repaint alone would not be
        // enough.
        updateGeometry();
        update();
    }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override
    {
        // Measured in the font of the current state, with 8 pixels of room left and right and 4
        // above and below.
        const QFontMetrics metrics(chipFont());
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = PanelStyle::roundedRect(rect(), 4);
        if (m_selected)
            painter.fillPath(shape, m_theme.primaryColor());
        painter.strokePath(shape, QPen(CyberTheme::color(m_theme.primary, m_selected ? 1.0 : 0.6), 1));
        painter.setFont(chipFont());
        painter.setPen(m_selected ? m_theme.bgColor() : m_theme.primaryColor());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QFont chipFont() const { return ChromeStyle::mono(11, m_selected ? QFont::Bold : QFont::Normal); }

    CyberTheme m_theme;
    bool m_selected = false;
};

} // namespace

OptionChips::OptionChips(const CyberTheme& theme, const QStringList& options,
                         const std::function<QString(const QString&)>& label, const QString& selected,
                         std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_options(options), m_pick(std::move(pick))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a parent layout ask heightForWidth(), which it needs because a narrower group takes
    // more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const QString& option : options) {
        auto* chip = new Chip(theme, label ? label(option) : option, this);
        // The option is captured by value, so the callback gets the option itself and not the
        // label shown for it.
        connect(chip, &QAbstractButton::clicked, this, [this, option] {
            if (m_pick)
                m_pick(option);
        });
        // Key presses go to the focused chip, not to this widget, so the group has to watch each
        // chip.
        chip->installEventFilter(this);
        m_chips << chip;
    }
    setSelected(selected);
}

void OptionChips::setSelected(const QString& selected)
{
    m_selected = selected;
    // `m_chips` holds only Chip objects, added in option order by the constructor, which the cast
    // and the shared index rely on. A value that matches no option leaves every chip unselected.
    for (int i = 0; i < m_chips.size(); ++i)
        static_cast<Chip*>(m_chips[i])->setSelected(m_options[i] == selected);
    // The newly bold chip may be wider and push others to another row, and no resize event need
    // follow, so the chips are placed again at once.
    arrange(width(), true);
    updateGeometry();
}

QAbstractButton* OptionChips::chip(const QString& option) const
{
    const qsizetype index = m_options.indexOf(option);
    return index < 0 ? nullptr : m_chips[index];
}

// With `move` false it only measures, which lets the size queries call it without touching the
// chips.
int OptionChips::arrange(int width, bool move) const
{
    QList<QSizeF> sizes;
    for (QAbstractButton* chip : m_chips)
        sizes << QSizeF(chip->sizeHint());
    if (move) {
        // The rectangle's height can be 0 because place() wraps on the width alone.
        const QList<QPointF> corners = FlowLayout::place(sizes, QRectF(0, 0, width, 0), kSpacing);
        for (int i = 0; i < m_chips.size(); ++i)
            m_chips[i]->setGeometry(QRect(corners[i].toPoint(), m_chips[i]->sizeHint()));
    }
    return int(std::ceil(FlowLayout::sizeThatFits(sizes, qreal(width), kSpacing).height()));
}

int OptionChips::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize OptionChips::sizeHint() const
{
    int width = 0;
    for (QAbstractButton* chip : m_chips)
        width += chip->sizeHint().width() + kSpacing;
    // The loop adds a gap after every chip, so one is taken off: chips of 50 and 60 give 122 - 6 =
    // 116. With no chips the result would be -6, hence the lower bound of 0.
    return {std::max(0, width - kSpacing), heightForWidth(std::max(0, width - kSpacing))};
}

// The minimum width is that of the widest chip, so no chip has to stick out.
QSize OptionChips::minimumSizeHint() const
{
    int widest = 0;
    for (QAbstractButton* chip : m_chips)
        widest = std::max(widest, chip->sizeHint().width());
    // One row: the height the chips need comes from heightForWidth once the width is known.
    return {widest, heightForWidth(std::numeric_limits<int>::max() / 2)};
}

bool OptionChips::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const qsizetype at = m_chips.indexOf(qobject_cast<QAbstractButton*>(watched));
    // The keypad flag is ignored because arrow keys can carry it. Arrows with Shift, Ctrl or
    // another modifier are passed on.
    if (at < 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    int step = 0;
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
        step = -1;
    else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
        step = 1;
    if (!step)
        return QWidget::eventFilter(watched, event);
    // The arrows go along the group and stop at its ends; Tab is the way out of it. A move along the group
    // is a Tab move, which the keeper leaves alone.
    const qsizetype to = std::clamp<qsizetype>(at + step, 0, m_chips.size() - 1);
    // At an end the clamp gives the same index back: with three chips, Right on index 2 gives 3,
    // clamped to 2, and the focus stays.
    if (to != at)
        m_chips[to]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The arrow is consumed even at the ends, so it does not go on to the chip or its parents.
    return true;
}

void OptionChips::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}
