#pragma once
// The drawer widget of kind "ledger": the tab's last 20 finished commands with status and duration,
// today's slowest and the failure streaks. A click on a row asks the tab's terminal to show that
// command's output. It reads the session's tracker and stores nothing but its "hidetext" setting.
#include "core/shell/LedgerSummary.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QList>
#include <QMetaObject>

class QAbstractButton;
class ElidedLine;
class QLabel;
class RowList;
class WidgetMessage;

class CommandLedgerWidget : public CyberWidget {
    Q_OBJECT
public:
    static constexpr int limit = 20;
    static inline const QString hideKey = QStringLiteral("hidetext");
    static inline const QString emptyText =
        QStringLiteral("run a command… (needs shell integration: Shell ▸ Shell Integration)");

    explicit CommandLedgerWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    ~CommandLedgerWidget() override;

    bool hideText() const;
    const LedgerSummary& summary() const { return m_summary; }

    // What is on show, for the tests: the row buttons in order, the header's buttons, the two lines
    // (empty while hidden) and whether the "run a command" message shows.
    QList<QAbstractButton*> rowButtons() const { return m_rowButtons; }
    QAbstractButton* hideButton() const { return m_hideButton; }
    QAbstractButton* clearButton() const { return m_clearButton; }
    QString slowestLine() const;
    QString streakLine() const;
    bool showsEmptyMessage() const;

    void clear();

protected:
    void themeChanged() override { refresh(); }
    void contextChanged() override { refresh(); }
    void sessionChanged() override;

private:
    void watchSession();
    void refresh();
    void jump(const LedgerSummary::Row& row);

    LedgerSummary m_summary;
    qint64 m_clearedThrough = -1;
    QMetaObject::Connection m_recordsWatch;
    QLabel* m_caption;
    QAbstractButton* m_hideButton;
    QAbstractButton* m_clearButton;
    ElidedLine* m_slowest;
    ElidedLine* m_streak;
    WidgetMessage* m_empty;
    RowList* m_list;
    QList<QAbstractButton*> m_rowButtons;
};
