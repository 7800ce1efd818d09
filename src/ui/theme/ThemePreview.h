#pragma once
// What a theme looks like without applying it: a small sample terminal (title bar, a two-line
// prompt, a listing, a warning, an error, a failed prompt with the cursor, the 16-colour palette and
// a selection) under the theme's scanlines, and a sample widget card with a glowing clock. Every
// colour, the glow, the scanline strength and the prompt character come from the theme; the texts
// are fixed. The theme editor shows it for the theme being edited.
#include "core/theme/CyberTheme.h"

#include <QColor>
#include <QList>
#include <QWidget>

class Scanlines;

class ThemePreview : public QWidget {
    Q_OBJECT

public:
    // One coloured stretch of a sample terminal line.
    struct Run {
        QString text;
        QColor color;
        bool bold = false;
        bool operator==(const Run&) const = default;
    };
    using Line = QList<Run>;

    // The widget card's slot badge: the focus shortcut of the first drawer slot.
    static inline const QString slotBadge = QStringLiteral("Ctrl+Shift+1");
    static inline const QString clockText = QStringLiteral("02:30:05");

    // The six terminal lines for a theme, top to bottom.
    static QList<Line> terminalLines(const CyberTheme& theme);

    explicit ThemePreview(const CyberTheme& theme = CyberTheme(), QWidget* parent = nullptr);

    const CyberTheme& theme() const { return m_theme; }
    void setTheme(const CyberTheme& theme);

    // Where the sample terminal and the card lie at the current width.
    QRectF terminalRect() const;
    QRectF cardRect() const;
    Scanlines* scanlines() const { return m_scanlines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintTerminal(QPainter& painter, const QRectF& frame) const;
    void paintCard(QPainter& painter, const QRectF& frame) const;

    CyberTheme m_theme;
    Scanlines* m_scanlines = nullptr;
};
