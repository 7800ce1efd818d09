/*
 * Joins a favourite star and a self-painted button into a row that chooses one prompt style. The
 * selection is not stored in the row: isSelected() compares the stored choice with the row's tag,
 * and the button asks the row for title, accent and selection whenever it measures or paints. A
 * click goes to PromptStylePicker::select(); the mark moves only when the changed setting is
 * announced by Defaults and refresh() runs.
 */
#include "ui/theme/PromptStyleRow.h"

#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/theme/CurrentChoice.h"
#include "ui/theme/FavoriteContextMenu.h"
#include "ui/theme/FavoriteSlot.h"
#include "ui/theme/PromptStylePicker.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace {

// Padding around the label and the least gap before the check mark. sizeHint() and paintEvent()
// both use them and must stay in step.
constexpr qreal kInsetX = 6;
constexpr qreal kInsetY = 3;
constexpr qreal kMinSpacer = 4;

// The bold face measures differently from the normal one, so the size hint depends on the
// selection.
QFont titleFont(bool selected)
{
    return ChromeStyle::mono(12, selected ? QFont::Bold : QFont::Normal);
}

QFont checkFont()
{
    return ChromeStyle::mono(11, QFont::Bold);
}

// Checkable only so assistive tools read the current choice as checked; a click never toggles it.
class StyleButton : public Keyless<QAbstractButton> {
public:
    explicit StyleButton(PromptStyleRow& row) : Keyless(&row), m_row(row)
    {
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const bool selected = m_row.isSelected();
        const QFontMetricsF title(titleFont(selected));
        const QFontMetricsF check(checkFont());
        qreal width = title.horizontalAdvance(m_row.title()) + kMinSpacer;
        if (selected)
            width += check.horizontalAdvance(PromptStyleRow::checkMark);
        const qreal height = std::max(title.height(), check.height());
        return {int(std::ceil(width + 2 * kInsetX)), int(std::ceil(height + 2 * kInsetY))};
    }
    // The minimum width is the padding alone, 12 pixels, so a narrow settings page can squeeze the
    // row; paintEvent() then shortens the title.
    QSize minimumSizeHint() const override { return {int(2 * kInsetX), sizeHint().height()}; }

protected:
    // QAbstractButton calls this on a click to flip a checkable button. Left empty, it keeps the
    // checked state in the hands of refresh().
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        const bool selected = m_row.isSelected();
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF label = QRectF(rect()).adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
        const qreal mid = label.center().y();
        const QFontMetricsF check(checkFont());
        const qreal checkWidth = selected ? check.horizontalAdvance(PromptStyleRow::checkMark) : 0;

        const QFont font = titleFont(selected);
        const QFontMetricsF metrics(font);
        p.setFont(font);
        p.setPen(selected ? m_row.accent() : ChromeStyle::primaryText(palette()));
        // What the title may use: a button 200 wide has a label of 188, and a check mark of 7
        // leaves 177. The lower bound of 0 covers buttons narrower than the padding and the mark.
        const qreal room = std::max<qreal>(0, label.width() - kMinSpacer - checkWidth);
        // drawText() at a point takes the baseline, so the text is centred by going up half its
        // height and down its ascent: middle 11, height 16 and ascent 12 put the baseline at 15.
        p.drawText(QPointF(label.left(), mid - metrics.height() / 2 + metrics.ascent()),
                   metrics.elidedText(m_row.title(), Qt::ElideRight, room));
        if (selected) {
            p.setFont(checkFont());
            p.setPen(m_row.accent());
            // Set against the right edge and centred with its own font's metrics, as its size
            // differs from the title's.
            p.drawText(QPointF(label.right() - checkWidth, mid - check.height() / 2 + check.ascent()),
                       PromptStyleRow::checkMark);
        }
    }

private:
    PromptStyleRow& m_row;
};

} // namespace

PromptStyleRow::PromptStyleRow(const QString& tag, const QString& title, const QColor& accent, Favorites& favs,
                               const ThemeCatalog& catalog, ShellSetup& shell, QWidget* parent)
    : QWidget(parent), m_shell(shell), m_favs(favs), m_catalog(catalog), m_tag(tag), m_title(title), m_accent(accent)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_slot = new FavoriteSlot(tag, Favorites::Kind::prompt, background, favs, catalog, this);
    m_button = new StyleButton(*this);
    m_button->setAccessibleName(title);
    m_button->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_slot, 0, Qt::AlignVCenter);
    row->addWidget(m_button, 1, Qt::AlignVCenter);
    connect(m_button, &QAbstractButton::clicked, this,
            [this] { PromptStylePicker::select(m_catalog, m_tag, m_shell); });
    m_contextMenu = new FavoriteContextMenu(this, tag, Favorites::Kind::prompt, favs);
    // Each row listens for itself, so the row that loses the choice drops its mark just as the new
    // one gains it.
    connect(&favs.defaults(), &Defaults::changed, this, [this](const QString& key) {
        if (CurrentChoice::concerns(key))
            refresh();
    });
    refresh();
}

void PromptStyleRow::setTitle(const QString& title)
{
    // The settings section sets the title on every rebuild; an unchanged one costs no new layout.
    if (title == m_title)
        return;
    m_title = title;
    m_button->setAccessibleName(title);
    refresh();
}

void PromptStyleRow::setAccent(const QColor& accent)
{
    // Colour does not affect the size, so a repaint is enough.
    m_accent = accent;
    m_button->update();
}

bool PromptStyleRow::isSelected() const
{
    return CurrentChoice::promptStyle(m_favs.defaults(), m_catalog) == m_tag;
}

void PromptStyleRow::refresh()
{
    // setChecked() does not emit clicked, so showing the choice cannot store it again.
    m_button->setChecked(isSelected());
    // Bold text and the check mark change the size hint, so the layout has to measure again.
    m_button->updateGeometry();
    m_button->update();
}

// Moving between the star and the button stays inside the row and brings no leave event, so the
// star's hover state holds across the whole row.
void PromptStyleRow::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    m_slot->setHovering(true);
    QWidget::enterEvent(event);
}

void PromptStyleRow::leaveEvent(QEvent* event)
{
    m_hover = false;
    m_slot->setHovering(false);
    QWidget::leaveEvent(event);
}
