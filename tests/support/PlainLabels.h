#pragma once
// Text from outside (a folder name, a feed title, a server's line) shown in a label must show as
// written: a label that guesses the format renders "<img src=x><font size=7>" as markup. This walks a
// window's labels and names every one that guesses, or that renders `hostile` as rich text, and every
// tool tip that holds `hostile` unescaped.
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace PlainLabels {

inline const QString hostile = QStringLiteral("<img src=x><font color=red size=7>BIG");

inline QString describe(const QLabel* label)
{
    QString path;
    for (const QObject* o = label; o; o = o->parent())
        path = QString::fromLatin1(o->metaObject()->className()) +
               (o->objectName().isEmpty() ? QString() : QLatin1Char('#') + o->objectName()) +
               (path.isEmpty() ? QString() : QStringLiteral(" > ") + path);
    return path + QStringLiteral(": \"") + label->text() + QLatin1Char('"');
}

// The labels under `root` (and `root` itself) that auto-detect rich text or render `hostile` as markup,
// and the tool tips that hold it unescaped.
inline QStringList offenders(QWidget* root)
{
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(root))
        labels << self;
    QStringList found;
    for (const QLabel* label : labels) {
        const bool guesses = label->textFormat() == Qt::AutoText;
        const bool rendersHostile =
            label->textFormat() != Qt::PlainText && label->text().contains(QStringLiteral("<img"));
        if (guesses || rendersHostile)
            found << describe(label);
    }
    // Tool tips always guess: text from outside must reach them escaped.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets << root;
    for (const QWidget* widget : widgets)
        if (widget->toolTip().contains(QStringLiteral("<img")))
            found << QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" tool tip: \"") +
                         widget->toolTip() + QLatin1Char('"');
    return found;
}

} // namespace PlainLabels
