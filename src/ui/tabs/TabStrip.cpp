#include "ui/tabs/TabStrip.h"

#include "core/term/TabStripVisibility.h"
#include "platform/Defaults.h"
#include "ui/kit/Keyless.h"
#include "ui/tabs/NewTabButton.h"
#include "ui/tabs/TabChip.h"
#include "ui/term/TermSession.h"
#include "ui/theme/NeonShadow.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

// The chips' row: paints the current chip's glow behind it, where the chip itself cannot reach.
class TabStrip::ChipRow : public QWidget {
public:
    explicit ChipRow(TabStrip* strip) : QWidget(strip), m_strip(strip) { setAccessibleName(QStringLiteral("Tabs")); }

    const NeonShadow::Cache& glow() const { return m_glow; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (TabChip* chip : m_strip->chips()) {
            if (!chip->item().active)
                continue;
            QColor glow = chip->borderColor();
            glow.setAlphaF(float(m_strip->stripPalette().glow * 0.9));
            const QRectF shape = QRectF(chip->geometry());
            m_glow.paint(p, shape.adjusted(-glowRadius * 2, -glowRadius * 2, glowRadius * 2, glowRadius * 2),
                         glowRadius, glow, [shape](QPainter& painter) {
                             QPainterPath path;
                             path.addRoundedRect(shape, 5, 5);
                             painter.fillPath(path, Qt::black);
                         });
        }
    }
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); } // empty space drags the window

private:
    TabStrip* m_strip;
    NeonShadow::Cache m_glow; // the current chip's, the same at every hover and title change
};

const NeonShadow::Cache& TabStrip::chipGlow() const
{
    return m_row->glow();
}

TabStrip::TabStrip(TabCenter& tabs, Defaults& defaults, std::shared_ptr<TermSession> session, const CyberTheme& theme,
                   QWidget* parent)
    : QWidget(parent), m_tabs(tabs), m_defaults(defaults), m_session(session ? session : tabs.mainSession()),
      m_palette(theme)
{
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 1);
    outer->setSpacing(chipSpacing);

    m_row = new ChipRow(this);
    m_chipLayout = new QHBoxLayout(m_row);
    m_chipLayout->setContentsMargins(2, 5, 2, 5);
    m_chipLayout->setSpacing(chipSpacing);
    m_chipLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_chipLayout->setSizeConstraint(QLayout::SetFixedSize);

    m_scroll = new Keyless<QScrollArea>(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The chips take no keyboard, and a click on one must not hand it to the row behind them: closing a
    // tab in the background leaves nothing that would give it back to the terminal.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    m_newTab = new NewTabButton(m_palette, this);
    connect(m_newTab, &QAbstractButton::clicked, this, [this] { m_tabs.newTab(); });
    outer->addWidget(m_newTab, 0, Qt::AlignVCenter);

    connect(&m_tabs, &TabCenter::stripRevisionChanged, this, &TabStrip::rebuild);
    // (A change of the current tab always comes with a strip revision; the items do not read it.)
    connect(&m_tabs, &TabCenter::renamingIDChanged, this, &TabStrip::rebuild);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == TabStripVisibility::alwaysKey)
            rebuild();
    });
    rebuild();
}

void TabStrip::setTheme(const CyberTheme& theme)
{
    const TabStripPalette palette(theme);
    if (palette == m_palette)
        return;
    m_palette = palette;
    rebuild();
}

QList<TabChip*> TabStrip::chips() const
{
    QList<TabChip*> out;
    for (int i = 0; i < m_chipLayout->count(); ++i)
        if (auto* chip = qobject_cast<TabChip*>(m_chipLayout->itemAt(i)->widget()))
            out.append(chip);
    return out;
}

void TabStrip::rebuild()
{
    const QList<TabCenter::StripItem> items = m_tabs.stripItems(*m_session);
    const bool always = m_defaults.boolValue(TabStripVisibility::alwaysKey);
    // Renaming the only tab shows the strip, so the field has somewhere to be.
    const bool renamingHere = m_tabs.renamingID() == m_session->id();
    const bool shown = TabStripVisibility::visible(int(items.size()), always) || renamingHere;
    // Shows again only what the rule hid: a strip not yet placed in a window must not become one.
    if (!shown)
        hide();
    else if (m_ruleHidden)
        show();
    m_ruleHidden = !shown;

    QHash<QUuid, TabChip*> kept;
    for (int i = 0; i < items.size(); ++i) {
        const TabCenter::StripItem& item = items[i];
        TabChip* chip = m_chips.take(item.id);
        if (chip)
            chip->setItem(item, m_palette);
        else
            chip = new TabChip(m_tabs, item, m_palette, m_session, m_row);
        // Only a chip out of place moves: re-inserting every chip would lay the row out anew each time.
        if (m_chipLayout->indexOf(chip) != i) {
            m_chipLayout->removeWidget(chip);
            m_chipLayout->insertWidget(i, chip);
        }
        chip->show();
        kept.insert(item.id, chip);
    }
    for (TabChip* gone : std::as_const(m_chips)) {
        m_chipLayout->removeWidget(gone);
        gone->deleteLater();
    }
    m_chips = kept;
    m_newTab->setPalette(m_palette);
    m_row->adjustSize();
    m_row->update();
    update();
}

QSize TabStrip::sizeHint() const
{
    return {QWidget::sizeHint().width(), stripHeight};
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), CyberTheme::color(m_palette.strip));
    p.fillRect(QRect(0, height() - 1, width(), 1), CyberTheme::color(m_palette.activeBorder, 0.35));
}

void TabStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
}
