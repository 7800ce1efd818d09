#pragma once
// The strip's "New Tab" button: a plus and the words, outlined, opening a tab over the current window.
#include "core/term/TabStripPalette.h"
#include "ui/kit/Keyless.h"

#include <QAbstractButton>

class NewTabButton : public Keyless<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr int buttonHeight = 24;
    static constexpr int padding = 10;
    static constexpr int iconSide = 9;
    static constexpr int spacing = 5;

    explicit NewTabButton(const TabStripPalette& palette, QWidget* parent = nullptr);
    void setPalette(const TabStripPalette& palette);
    const TabStripPalette& stripPalette() const { return m_palette; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TabStripPalette m_palette;
};
