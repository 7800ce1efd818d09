/*
 * Shows the git state of the session's folder, read by a chain of git commands in which each
 * answer starts the next. schedule() gives the poller refresh(), which makes sure of the folder
 * and goes on to readRepository() for the branch, the changes and the commits. Results land in the
 * members and render() draws them after each step, so the branch can appear before the count. If
 * no branch can be read, m_notRepo is set, the chain stops and the message takes the place of the
 * repository part.
 */
#include "ui/system/GitPulseWidget.h"

#include "core/base/OutsideText.h"
#include "core/base/Run.h"
#include "core/shell/SessionContext.h"
#include "core/system/GitPulse.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/LineList.h"
#include "ui/widgetkit/WidgetMessage.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

GitPulseWidget::GitPulseWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_poller(this), m_path(new ElidedLine(Qt::ElideLeft, WidgetFonts::small(), this)),
      m_message(new WidgetMessage(theme, notRepoText, std::nullopt, this)), m_repo(new QWidget(this)),
      m_branchLabel(new QLabel(m_repo)), m_count(new QLabel(m_repo)), m_lines(new LineList(14, m_repo))
{
    // Branch names come from the repository; as plain text, QLabel cannot take one for markup.
    m_branchLabel->setTextFormat(Qt::PlainText);
    m_branchLabel->setFont(ChromeStyle::mono(13, QFont::Bold));
    // A long branch name must not widen the panel, so the label takes the width left beside the
    // count.
    m_branchLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(WidgetFonts::mono());

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_branchLabel, 1);
    top->addWidget(m_count, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* repo = new QVBoxLayout(m_repo);
    repo->setContentsMargins(0, 0, 0, 0);
    repo->setSpacing(4);
    repo->addLayout(top);
    repo->addWidget(m_lines, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_path);
    column->addWidget(m_message, 1);
    column->addWidget(m_repo, 1);

    // Connects the first session's folder signal, draws once and starts polling, just as a later
    // change of session does.
    sessionChanged();
}

GitPulseWidget::~GitPulseWidget()
{
    // QObject would drop this connection only after the members of this class are destroyed; a
    // folder change in between would run render() on dead members.
    disconnect(m_cwdWatch);
}

QString GitPulseWidget::pathText() const
{
    return m_path->text();
}

QString GitPulseWidget::countText() const
{
    // No value means that the status failed, which is not the same as zero: none gives "?", 0
    // gives "CLEAN" and 3 gives "3 CHANGED".
    if (!m_dirty)
        return QStringLiteral("?");
    return *m_dirty > 0 ? QString::number(*m_dirty) + QStringLiteral(" CHANGED") : QStringLiteral("CLEAN");
}

QColor GitPulseWidget::countColor() const
{
    return m_dirty && *m_dirty == 0 ? theme().okColor() : theme().secondaryColor();
}

bool GitPulseWidget::showsMessage() const
{
    return !m_message->isHidden();
}

QStringList GitPulseWidget::shownLines() const
{
    return m_repo->isHidden() ? QStringList() : m_lines->shownLines();
}

QString GitPulseWidget::moreText() const
{
    return m_repo->isHidden() ? QString() : m_lines->moreText();
}

QList<QRectF> GitPulseWidget::paintedRows() const
{
    // The list sits inside m_repo, so its pos() would miss the offset of m_repo; mapTo() counts
    // both.
    QList<QRectF> out;
    if (!m_repo->isHidden())
        for (const QRectF& row : m_lines->paintedRows())
            out << row.translated(m_lines->mapTo(this, QPoint(0, 0)));
    return out;
}

QList<int> GitPulseWidget::rowSteps() const
{
    return m_repo->isHidden() ? QList<int>() : partSteps(*m_lines, m_lines->rowSteps());
}

QSize GitPulseWidget::sizeHint() const
{
    QSize hint = CyberWidget::sizeHint();
    // A label guesses its wrapped height at a width of its own choosing: the message takes fewer lines
    // at the panel's width, and the panel wants no more.
    if (m_message->isHidden() || width() <= 0)
        return hint;
    // With a path line of 12, a spacing of 4 and a message wrapping to 28, the hint becomes 44
    // high. A result of zero or less means that there is no height for that width, and the
    // layout's own hint stands.
    const int message = m_message->heightForWidth(width());
    if (message > 0)
        hint.setHeight(m_path->sizeHint().height() + layout()->spacing() + message);
    return hint;
}

void GitPulseWidget::resizeEvent(QResizeEvent* event)
{
    CyberWidget::resizeEvent(event);
    // The wrapped height depends on the width alone. Ignoring changes of height also keeps the
    // resize that follows updateGeometry() from asking for another.
    if (!m_message->isHidden() && event->size().width() != event->oldSize().width())
        updateGeometry();
}

void GitPulseWidget::themeChanged()
{
    m_message->setTheme(theme());
    render();
}

void GitPulseWidget::sessionChanged()
{
    // The old connection belongs to the previous session, whose folder changes must no longer
    // redraw this widget. On the first call it is empty and the disconnect does nothing.
    disconnect(m_cwdWatch);
    m_cwdWatch = connect(&session(), &SessionContext::cwdChanged, this, [this] {
        render();
        schedule();
    });
    render();
    schedule();
}

void GitPulseWidget::schedule()
{
    // The key is the folder as it stands now, so a change of folder reaches the poller only by
    // calling this again.
    m_poller.poll(4.0, context().widgetsActive, session().cwd(), [this](Poller::Done done) { refresh(done); });
}

void GitPulseWidget::refresh(Poller::Done done)
{
    SessionContext& s = session();
    if (s.cwdFromOSC()) {
        readRepository(done);
        return;
    }
    // Without the shell's own reports the system is asked where the shell stands; a new answer changes
    // the poll's key, which starts a fresh cycle at once.
    QPointer<GitPulseWidget> self(this);
    // The callback may arrive after the widget is gone, so it checks the QPointer first. Nothing
    // is left to finish then, as the poller is a member and went with the widget.
    s.refreshCwd([self, done] {
        if (self)
            self->readRepository(done);
    });
}

void GitPulseWidget::readRepository(Poller::Done done)
{
    // The folder is read once and handed down the chain, so branch, changes and commits describe
    // the same folder even if the shell moves on meanwhile.
    const QString dir = session().cwd();
    // The common end of every route below. The count goes up and the view is drawn before
    // refreshed() is emitted, so a listener sees the finished state.
    auto finish = [this, done] {
        ++m_refreshes;
        render();
        done();
        emit refreshed();
    };
    if (!QFileInfo(dir).isDir()) {
        m_notRepo = true;
        // Without this, the refusal for an earlier folder would be shown for this one.
        m_refusal.clear();
        finish();
        return;
    }
    readBranch(dir, GitPulse::branch(), [this, dir, finish](const std::optional<QString>& name, const QString& why) {
        if (!name) {
            m_notRepo = true;
            m_refusal = why;
            finish();
            return;
        }
        m_notRepo = false;
        // The render that follows shows the new branch at once; the count and the commits stay as
        // last read until their own commands answer.
        m_branch = OutsideText::clean(*name);
        render();
        const GitPulse::Step changes = GitPulse::changes();
        Run::capture(GitPulse::git, GitPulse::gitArgs(dir, changes.tail), changes.timeout, this,
                     [this, dir, finish](const Run::Result& r) {
                         // A failed status prints why, not changed paths.
                         m_dirty = r.ok ? std::optional<int>(int(GitPulse::lines(r.out).size())) : std::nullopt;
                         render();
                         const GitPulse::Step commits = GitPulse::commits();
                         Run::capture(GitPulse::git, GitPulse::gitArgs(dir, commits.tail), commits.timeout, this,
                                      [this, finish](const Run::Result& r) {
                                          // A failure gives an empty list, so git's error text
                                          // never appears as a commit, and the refresh still
                                          // finishes.
                                          m_commits = r.ok ? GitPulse::subjects(r.out) : QStringList();
                                          finish();
                                      });
                     });
    });
}

// Tries the given step and, if it fails, the unborn-branch step, so git runs at most twice. In a
// fresh repository the first fails and the second gives the name; outside a repository both fail
// and the second's output supplies the refusal.
void GitPulseWidget::readBranch(const QString& dir, const GitPulse::Step& step,
                                std::function<void(const std::optional<QString>&, const QString&)> done)
{
    Run::capture(GitPulse::git, GitPulse::gitArgs(dir, step.tail), step.timeout, this,
                 [this, dir, step, done](const Run::Result& r) {
                     if (r.ok) {
                         done(r.out.trimmed(), {});
                         return;
                     }
                     // Before the first commit HEAD resolves to nothing, yet it names the branch to be.
                     const GitPulse::Step unborn = GitPulse::unbornBranch();
                     // Equal arguments mean that this was already the second try; without the
                     // check a failing folder would recurse for ever.
                     if (step.tail == unborn.tail)
                         done(std::nullopt, GitPulse::refusal(r.out));
                     else
                         readBranch(dir, unborn, done);
                 });
}

void GitPulseWidget::render()
{
    const CyberTheme& t = theme();
    m_path->setText(session().displayCwd());
    m_path->setColor(CyberTheme::color(t.fg, 0.6));
    m_message->setMessage(messageText());
    // m_notRepo alone decides which part shows. The other members may hold values from an earlier
    // folder, which stay hidden with m_repo.
    m_message->setVisible(m_notRepo);
    m_repo->setVisible(!m_notRepo);
    m_branchLabel->setText(Symbols::glyph(QStringLiteral("arrow.triangle.branch")) + u' ' +
                           (m_branch.isEmpty() ? QStringLiteral("…") : m_branch));
    ChromeStyle::setTextColor(m_branchLabel, t.primaryColor());
    m_count->setText(countText());
    ChromeStyle::setTextColor(m_count, countColor());
    const QColor fg = t.fgColor();
    const QColor dim = CyberTheme::color(t.fg, 0.7);
    // The first line, the newest commit, is drawn brighter than the others.
    m_lines->setColor([fg, dim](int index, int) { return index == 0 ? fg : dim; });
    m_lines->setMoreColor(CyberTheme::color(t.fg, 0.5));
    m_lines->setLines(m_commits);
}

QString GitPulseWidget::messageText() const
{
    // A repository git will not read (another user's, without safe.directory) is not "no repository".
    return m_refusal.isEmpty() ? notRepoText : m_refusal;
}

WidgetKindRow GitPulseWidget::kindRow()
{
    return widgetKindRow<GitPulseWidget>({.id = "git",
                                          .title = "GIT PULSE",
                                          .category = WidgetCategory::useful,
                                          .symbol = "arrow.triangle.branch",
                                          .blurb = "Branch, dirty files, commits for shell cwd"});
}
