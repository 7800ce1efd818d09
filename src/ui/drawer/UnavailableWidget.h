#pragma once
// The panel of a kind whose view is not part of the program yet: it names the kind and says so. Each
// kind gets a type of its own, so the view table stays one row per kind until the real view replaces it.
#include "core/widgetkit/WidgetKind.h"
#include "ui/widgetkit/CyberWidget.h"

class WidgetMessage;

class UnavailablePanel : public CyberWidget {
    Q_OBJECT
public:
    UnavailablePanel(WidgetKind kind, const CyberTheme& theme, QWidget* parent = nullptr);

    WidgetKind kind() const { return m_kind; }
    QString message() const;

protected:
    void themeChanged() override;

private:
    WidgetKind m_kind;
    WidgetMessage* m_message;
};

template <WidgetKind::Case K> class UnavailableWidget : public UnavailablePanel {
public:
    explicit UnavailableWidget(const CyberTheme& theme) : UnavailablePanel(K, theme) {}
};
