#pragma once
// The drawer widget of kind "docker": one line per running container with its name and status, from
// the docker tool every 5 seconds while the slot may run, or a short message when docker is missing,
// its daemon does not answer or nothing runs.
#include "core/system/DockerList.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QStringList>
#include <optional>

class Poller;
class LineList;
class WidgetMessage;

class DockerWidget : public CyberWidget {
    Q_OBJECT
public:
    static constexpr int lineHeight = 14;

    explicit DockerWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();

    // The one docker of this program run, looked up on the first refresh of any docker widget.
    static const DockerList::Path& path();

    // Takes one refresh's outcome.
    void present(const DockerList::State& state);

    const QStringList& rows() const { return m_rows; }
    std::optional<QString> message() const { return m_message; }
    QStringList shownLines() const;
    // "+N more" for the containers left out at the panel's height; empty when all show.
    QString moreText() const;
    QList<QRectF> paintedRows() const override;
    QList<int> rowSteps() const override;
    const Poller& poller() const { return *m_poller; }

protected:
    void themeChanged() override { refresh(); }
    void contextChanged() override { sync(); }

private:
    void sync();
    void refresh();

    Poller* m_poller;
    WidgetMessage* m_note;
    LineList* m_lines;
    QStringList m_rows;
    std::optional<QString> m_message;
};
