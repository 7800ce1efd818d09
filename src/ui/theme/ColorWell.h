#pragma once
// One colour row of the theme editor: the label, optionally the colour's "#RRGGBB" text, and a swatch
// that opens a colour dialog without opacity. The dialog reports every colour the user passes over,
// so the preview follows live; Cancel reports the colour the row had when it opened.
#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

class ColorWell : public QWidget {
    Q_OBJECT

public:
    static constexpr int labelWidth = 110;

    // `showsHex` adds the hex text after the label.
    ColorWell(const QString& label, bool showsHex, QWidget* parent = nullptr);

    QString label() const;
    QColor color() const { return m_color; }
    // Shows a colour without reporting it.
    void setColor(const QColor& color);

    QAbstractButton* swatch() const { return m_swatch; }
    QLabel* hexLabel() const { return m_hex; }
    // The open colour dialog, if any.
    QColorDialog* dialog() const { return m_dialog; }
    // Opens the colour dialog at the row's colour (window-modal; returns at once).
    void openDialog();

signals:
    void picked(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tintHex();

    QLabel* m_label = nullptr;
    QLabel* m_hex = nullptr;
    QAbstractButton* m_swatch = nullptr;
    QPointer<QColorDialog> m_dialog;
    QColor m_color;
};
