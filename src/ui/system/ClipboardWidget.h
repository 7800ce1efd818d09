#pragma once
// The drawer widget of kind "clipboard": the application's clipboard history, newest first, secret-looking
// entries masked; a click puts an entry back on the clipboard. The history records every copy itself,
// whether the widget runs or not: the widget only shows it.
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QList>
#include <QPointer>
#include <optional>

class ClipboardWatcher;
class ElidedLine;
class QAbstractButton;
class RowList;
class WidgetMessage;

class ClipboardWidget : public CyberWidget {
    Q_OBJECT
public:
    static inline const QString caption = QStringLiteral("memory only · never saved · secret-looking items masked");
    static inline const QString emptyText = QStringLiteral("copy something…");

    // The history of the clipboard its context hands it (the application's); none outside a slot.
    explicit ClipboardWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    // Always `watcher`, whatever its context.
    ClipboardWidget(const CyberTheme& theme, ClipboardWatcher& watcher, QWidget* parent = nullptr);

    QList<QAbstractButton*> rowButtons() const { return m_rows; }
    QStringList rowTexts() const;
    const std::optional<QString>& copied() const { return m_copied; }
    bool showsEmptyMessage() const;
    // The caption as the panel's width lets it show.
    QString shownCaption() const;
    // The colour a row's text is drawn in.
    QColor rowColor(int index) const;

protected:
    void themeChanged() override;
    void contextChanged() override;

private:
    ClipboardWidget(const CyberTheme& theme, ClipboardWatcher* watcher, QWidget* parent);
    void attach(ClipboardWatcher* watcher);
    void rebuild();

    QPointer<ClipboardWatcher> m_watcher;
    bool m_given = false; // at construction, not by the context
    std::optional<QString> m_copied;
    ElidedLine* m_caption;
    WidgetMessage* m_empty;
    RowList* m_list;
    QList<QAbstractButton*> m_rows;
};
