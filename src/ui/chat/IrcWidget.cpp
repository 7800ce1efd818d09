#include "ui/chat/IrcWidget.h"

#include "core/chat/ChatWidgetRules.h"
#include "core/chat/IrcHub.h"
#include "core/chat/IrcSession.h"
#include "ui/chat/IrcSessionPane.h"

#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

IrcWidget::IrcWidget(const CyberTheme& theme, QWidget* parent) : CyberWidget(theme, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    evaluate();
}

IrcWidget::~IrcWidget() = default;

void IrcWidget::evaluate()
{
    const WidgetContext& c = context();
    const IrcConfig cfg = IrcConfig::resolve(c.widgetConfig);
    if (c.services.ircHub && c.widgetSlotID) {
        m_session = c.services.ircHub->session(*c.widgetSlotID, cfg);
    } else {
        // Never a hub entry without a slot id: nothing would ever remove it.
        if (!m_own)
            m_own = std::make_shared<IrcSession>(cfg, IrcSession::Options{.keychain = c.services.keychain});
        else
            m_own->updateConfig(cfg);
        m_session = m_own;
    }
    if (!m_pane) {
        m_pane = new IrcSessionPane(theme(), c.widgetPanelScale, cfg, m_session, this);
        layout()->addWidget(m_pane);
        // The hub may have let the session go since the pane last asked ("Disconnect All"): a connection
        // it no longer tracks could never be stopped again, so CONNECT asks it for the slot's session first.
        connect(m_pane, &IrcSessionPane::connectRequested, this, [this] {
            evaluate(); // also applies the slot's settings to the session
            m_session->connect();
        });
    } else {
        m_pane->set(theme(), c.widgetPanelScale, cfg, m_session);
    }
}

void IrcWidget::themeChanged()
{
    evaluate();
}

void IrcWidget::contextChanged()
{
    evaluate();
    updateGeometry();
}

void IrcWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    if (!event->spontaneous() && m_session)
        m_session->updateConfig(IrcConfig::resolve(context().widgetConfig));
}

QWidget* IrcWidget::typingField() const
{
    return m_pane ? m_pane->input() : nullptr;
}

QSize IrcWidget::sizeHint() const
{
    const double s = context().widgetPanelScale;
    return QSize(int(300 * s), int(260 * s));
}

QSize IrcWidget::minimumSizeHint() const
{
    return m_pane ? m_pane->minimumSizeHint() : CyberWidget::minimumSizeHint();
}

WidgetKindRow IrcWidget::kindRow()
{
    return widgetKindRow<IrcWidget>({.id = "irc",
                                     .title = "IRC",
                                     .category = WidgetCategory::useful,
                                     .symbol = "antenna.radiowaves.left.and.right",
                                     .blurb = "TLS IRC: one network, few channels, keyring pass"},
                                    ChatWidgetRules::irc());
}
