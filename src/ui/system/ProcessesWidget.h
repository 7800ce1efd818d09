#pragma once
// The drawer widget of kind "procs": the busiest processes since the previous refresh under a fixed header,
// read from /proc every 2 seconds while the slot may run. A failed read says so.
#include "core/base/Run.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QStringList>
#include <memory>
#include <optional>

class Poller;
class ElidedLine;
class QLabel;
class QVBoxLayout;
class WidgetMessage;
namespace ProcessSampler {
class Sampler;
}

class ProcessesWidget : public CyberWidget {
    Q_OBJECT
public:
    explicit ProcessesWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();

    // Takes one sample's result as a refresh does.
    void present(const Run::Result& result);

    const QStringList& rows() const { return m_rows; }
    std::optional<QString> failure() const { return m_failure; }
    QString headerText() const;
    // The lines on show and their colours, in order.
    QStringList shownLines() const;
    QList<QColor> shownColors() const;
    const Poller& poller() const { return *m_poller; }

    // The header and one row: rows that do not fit whole are left out from the bottom.
    QSize minimumSizeHint() const override;
    // The header and every row the last read gave.
    QSize sizeHint() const override;
    QList<int> rowSteps() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void themeChanged() override { refresh(); }
    void contextChanged() override { sync(); }

private:
    void sync();
    void refresh();
    void fitRows();
    // The header and `lines` lines (rows, or rows and the line counting the others).
    int heightWithLines(int lines) const;
    // The lines the panel shows at most: every row of the last read, and never fewer than its least.
    int mostLines() const;

    Poller* m_poller;
    QLabel* m_header;
    WidgetMessage* m_message;
    QVBoxLayout* m_list;
    QList<ElidedLine*> m_lines;
    ElidedLine* m_more; // counts the rows left out
    QStringList m_rows;
    bool m_read = false; // a read has given rows
    std::optional<QString> m_failure;
    // Shared with a sample under way on a worker, which may end after the widget.
    std::shared_ptr<ProcessSampler::Sampler> m_sampler;
};
