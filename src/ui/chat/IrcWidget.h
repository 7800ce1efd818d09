#pragma once
// The drawer widget of kind "irc": a thin view over the slot's IRC session, which the application's hub
// keeps by slot id so the connection outlives the view. Showing it never connects; only CONNECT does.
// Outside a slot (no id or no hub) the widget keeps one unconnected session of its own.
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <memory>

class IrcSession;
class IrcSessionPane;

class IrcWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit IrcWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    ~IrcWidget() override;

    IrcSessionPane* pane() const { return m_pane; }
    QWidget* typingField() const override;
    const std::shared_ptr<IrcSession>& ircSession() const { return m_session; }

    QSize sizeHint() const override;
    // The pane's own, read fresh: a new content scale changes its fonts before the layouts settle.
    QSize minimumSizeHint() const override;

protected:
    void themeChanged() override;
    void contextChanged() override;
    void showEvent(QShowEvent* event) override;

private:
    void evaluate();

    std::shared_ptr<IrcSession> m_session;
    std::shared_ptr<IrcSession> m_own;
    IrcSessionPane* m_pane = nullptr;
};
