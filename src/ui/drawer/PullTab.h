#pragma once
// The small tab on the terminal's trailing edge that hides or shows the drawer with one click. The host
// passes whether the drawer is open and toggles it on clicked().
#include "core/theme/CyberTheme.h"
#include "ui/kit/Keyless.h"
#include "ui/theme/NeonShadow.h"

#include <QAbstractButton>

class PullTab : public Keyless<QAbstractButton> {
    Q_OBJECT
public:
    PullTab(const CyberTheme& theme, bool open, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // "chevron.compact.right" while open (hide), "chevron.compact.left" while closed (show).
    QString symbol() const;

    QSize sizeHint() const override { return QSize(14, 64); }
    const NeonShadow::Cache& glow() const { return m_glow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CyberTheme m_theme;
    bool m_open;
    NeonShadow::Cache m_glow; // the chrome repaints on every hover
};
