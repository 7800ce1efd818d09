#pragma once
// The drawer widget of kind "git": the git state of the folder the window's shell stands in — its path,
// the branch, how many paths have changes and the last eight commits — every 4 seconds and at once when
// the shell changes folder. Nothing is stored; a failed `git status` shows "?" rather than counting its
// error lines as changes.
#include "core/system/GitPulse.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <QMetaObject>
#include <QStringList>
#include <functional>
#include <optional>

class ElidedLine;
class QLabel;
class LineList;
class WidgetMessage;

class GitPulseWidget : public CyberWidget {
    Q_OBJECT
public:
    static inline const QString notRepoText = QStringLiteral("not a git repo — cd into one in the main pane");

    explicit GitPulseWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    ~GitPulseWidget() override;

    // The view state, for the tests.
    const QString& branch() const { return m_branch; }
    std::optional<int> dirty() const { return m_dirty; } // none: the last `git status` failed
    const QStringList& commits() const { return m_commits; }
    bool notRepo() const { return m_notRepo; }
    QString messageText() const;
    int refreshes() const { return m_refreshes; }
    QString pathText() const;
    QString countText() const;
    QColor countColor() const;
    bool showsMessage() const;
    // The commits on show at the panel's height, newest first, and the line counting the others.
    QStringList shownLines() const;
    QString moreText() const;
    QList<QRectF> paintedRows() const override;
    QList<int> rowSteps() const override;
    // Outside a repository: the path and the message as it wraps at the panel's width.
    QSize sizeHint() const override;
    const Poller& poller() const { return m_poller; }

signals:
    void refreshed();

protected:
    void themeChanged() override;
    void contextChanged() override { schedule(); }
    void sessionChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void schedule();
    void refresh(Poller::Done done);
    void readRepository(Poller::Done done);
    // done(branch, why git refused): the branch, or none with git's own words (empty when it only said
    // that the folder is in no repository).
    void readBranch(const QString& dir, const GitPulse::Step& step,
                    std::function<void(const std::optional<QString>&, const QString&)> done);
    void render();

    Poller m_poller;
    QMetaObject::Connection m_cwdWatch;
    QString m_branch;
    std::optional<int> m_dirty = 0;
    QStringList m_commits;
    bool m_notRepo = false;
    QString m_refusal; // what git said when it refused the folder
    int m_refreshes = 0;

    ElidedLine* m_path;
    WidgetMessage* m_message;
    QWidget* m_repo;
    QLabel* m_branchLabel;
    QLabel* m_count;
    LineList* m_lines;
};
