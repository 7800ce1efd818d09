#pragma once
// The small upper-case caption above a group of rows ("FAVORITES", "ALL STYLES"), indented to line
// up with the row titles after the star slot.
#include <QWidget>

class FavoritesGroupHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int leadingInset = 26;
    static constexpr int topInset = 4;

    explicit FavoritesGroupHeader(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};
