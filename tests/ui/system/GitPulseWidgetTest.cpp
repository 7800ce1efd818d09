// The git pulse widget against real repositories in a temporary folder.
#include "ui/system/GitPulseWidget.h"

#include "../theme/Screenshot.h"
#include "SystemUiSupport.h"
#include "core/shell/SessionContext.h"

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

// A git pulse widget in a frame, with a session of its own. The session is declared before the
// frame and so is destroyed after it, which matters because the widget holds a pointer to the
// session. The widget is handed to the frame and not deleted here.
struct Shown {
    SessionContext session;
    GitPulseWidget* widget;
    std::unique_ptr<QWidget> frame;

    // The folder is set before the widget gets the session, so the first refresh already runs for
    // cwd. With active false the widget is shown but must not poll.
    explicit Shown(const QString& cwd, bool active = true)
    {
        session.setCwd(cwd);
        session.setCwdFromOSC(true);
        widget = new GitPulseWidget(DrawerUi::theme());
        widget->setSession(&session);
        widget->setContext(DrawerUi::context(active));
        frame.reset(SystemUi::framed(widget, QSize(340, 220)));
        frame->show();
    }

    // Waits for the next refresh to end.
    bool refreshed()
    {
        // Only refreshes that end after this call count, so a test can change the repository and
        // then wait for a new result. It returns false if none ends in time.
        const int before = widget->refreshes();
        return TestLoop::waitUntil([&] { return widget->refreshes() > before; });
    }
};

} // namespace

TEST(GitPulseWidget, ShowsBranchChangesAndCommitsOfRealRepositories)
{
    QTemporaryDir tmp;
    // Git also searches the parent folders, so this case needs a temporary folder that does not
    // itself lie inside a repository.
    const QString plain = tmp.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(QDir().mkpath(plain));
    const QString clean = tmp.filePath(QStringLiteral("clean"));
    SystemUi::makeRepo(clean, {QStringLiteral("first"), QStringLiteral("second")});
    const QString changed = tmp.filePath(QStringLiteral("changed"));
    SystemUi::makeRepo(changed, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Three tracked files are edited and one untracked file is added below, which makes the "4
    // CHANGED" of the table.
    for (int i = 0; i < 3; ++i)
        SystemUi::write(changed + QStringLiteral("/file%1.txt").arg(i), "edited\n");
    SystemUi::write(changed + QStringLiteral("/new.txt"), "new\n");
    const QString detached = tmp.filePath(QStringLiteral("detached"));
    SystemUi::makeRepo(detached, {QStringLiteral("one"), QStringLiteral("two")});
    // Checking out a commit instead of a branch detaches HEAD. The branch then reads "HEAD", and
    // the log starts at "one", without the later "two".
    ASSERT_TRUE(
        SystemUi::git(detached, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("HEAD~1")}).ok);
    // This path lies inside a repository but is a file, so no process can use it as its working
    // folder. The widget has to treat it like a missing folder.
    const QString file = tmp.filePath(QStringLiteral("clean/file0.txt"));
    const QString fresh = tmp.filePath(QStringLiteral("fresh")); // git init and a file, no commit yet
    SystemUi::makeRepo(fresh, {});
    SystemUi::write(fresh + QStringLiteral("/draft.txt"), "draft\n");

    const CyberTheme theme = DrawerUi::theme();
    // One folder and what the panel should show for it. When notRepo is true the fields after it
    // are left empty and are not compared.
    struct Case {
        QString cwd;
        bool notRepo;
        QString branch;
        QString count;
        QColor color;
        QStringList subjects; // newest first
    };
    const Case cases[] = {
        {plain, true, {}, {}, {}, {}},
        {tmp.filePath(QStringLiteral("missing")), true, {}, {}, {}, {}},
        {file, true, {}, {}, {}, {}},
        {clean, false, QStringLiteral("main"), QStringLiteral("CLEAN"), theme.okColor(), {"second", "first"}},
        {changed, false, QStringLiteral("main"), QStringLiteral("4 CHANGED"), theme.secondaryColor(), {"c", "b", "a"}},
        {detached, false, QStringLiteral("HEAD"), QStringLiteral("CLEAN"), theme.okColor(), {"one"}},
        {fresh, false, QStringLiteral("main"), QStringLiteral("1 CHANGED"), theme.secondaryColor(), {}},
    };
    for (const Case& c : cases) {
        // Each case gets a new widget, so no branch, count or commits can carry over from the case
        // before.
        Shown shown(c.cwd);
        ASSERT_TRUE(shown.refreshed()) << c.cwd.toStdString();
        GitPulseWidget& w = *shown.widget;
        EXPECT_EQ(w.notRepo(), c.notRepo) << c.cwd.toStdString();
        EXPECT_EQ(w.showsMessage(), c.notRepo) << c.cwd.toStdString();
        // The path is checked for every case, including those where a message takes the place of
        // the repository's details.
        EXPECT_EQ(w.pathText(), SessionContext::abbreviateHome(c.cwd));
        if (c.notRepo)
            continue;
        EXPECT_EQ(w.branch(), c.branch) << c.cwd.toStdString();
        EXPECT_EQ(w.countText(), c.count) << c.cwd.toStdString();
        EXPECT_EQ(w.countColor(), c.color) << c.cwd.toStdString();
        // This must stop the test on a mismatch, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(w.commits().size(), c.subjects.size()) << w.commits().join('\n').toStdString();
        // The commits are dated later than the clock, which git words as "in the future", so the
        // expected text does not change with the day of the run. The space before the subject and
        // the age after it keep a subject such as "a" from matching a letter of the hash.
        for (qsizetype i = 0; i < c.subjects.size(); ++i)
            EXPECT_TRUE(w.commits()[i].contains(u' ' + c.subjects[i] + QStringLiteral(" (in the future)")))
                << w.commits()[i].toStdString();
    }
}

// A repository of another user, which git refuses to read (while the prompt may still show it): the
// panel says what git said, not that there is no repository.
TEST(GitPulseWidget, SaysWhyGitRefusesARepository)
{
    QTemporaryDir tmp;
    const QString repo = tmp.filePath(QStringLiteral("theirs"));
    SystemUi::makeRepo(repo, {QStringLiteral("first")});
    // Picks a user id that differs from the one running the test: 65534, or 65533 if the test
    // itself runs as 65534. With the same id git would accept the repository.
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    // The recursive iterator does not visit the top folder, so that one is changed first. lchown
    // changes a symbolic link itself rather than its target, and after the first failure the &&
    // stops further calls.
    bool chowned = ::lchown(QFile::encodeName(repo).constData(), other, other) == 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QFile::encodeName(repo).toStdString()))
        chowned = chowned && ::lchown(entry.path().c_str(), other, other) == 0;
    if (!chowned)
        GTEST_SKIP() << "giving the repository to another user needs root";

    Shown shown(repo);
    ASSERT_TRUE(shown.refreshed());
    // notRepo() is true for a refused repository as well as for a plain folder; only the message
    // text tells the two apart.
    EXPECT_TRUE(shown.widget->notRepo());
    EXPECT_TRUE(shown.widget->showsMessage());
    const QString text = shown.widget->messageText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("git: detected dubious ownership in repository at")))
        << text.toStdString();
    EXPECT_NE(text, GitPulseWidget::notRepoText);

    // A plain folder still says there is no repository.
    const QString plain = tmp.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(QDir().mkpath(plain));
    Shown none(plain);
    ASSERT_TRUE(none.refreshed());
    EXPECT_EQ(none.widget->messageText(), GitPulseWidget::notRepoText);
}

TEST(GitPulseWidget, FailingStatusAndLogShowNoneOfTheirErrorLines)
{
    QTemporaryDir tmp;
    const QString repo = tmp.filePath(QStringLiteral("repo"));
    SystemUi::makeRepo(repo, {QStringLiteral("only")});
    SystemUi::write(repo + QStringLiteral("/file0.txt"), "edited\n");

    Shown shown(repo);
    ASSERT_TRUE(shown.refreshed());
    EXPECT_EQ(shown.widget->countText(), QStringLiteral("1 CHANGED"));

    // A broken index: the branch still reads, `git status` fails with several lines of complaint.
    SystemUi::write(repo + QStringLiteral("/.git/index"), QByteArray("not an index at all\n"));
    // Confirms that git status really fails on this index, since the checks below would prove
    // nothing otherwise.
    ASSERT_FALSE(SystemUi::git(repo, {QStringLiteral("status"), QStringLiteral("--porcelain")}).ok);
    ASSERT_TRUE(shown.refreshed());
    EXPECT_FALSE(shown.widget->notRepo());
    // The branch name comes from HEAD, and the log needs no index either, so both survive while
    // only the count is lost.
    EXPECT_EQ(shown.widget->branch(), QStringLiteral("main"));
    // An unknown count is nullopt and shows as "?". Zero would show as CLEAN and claim something
    // git did not say.
    EXPECT_EQ(shown.widget->dirty(), std::nullopt);
    EXPECT_EQ(shown.widget->countText(), QStringLiteral("?"));
    EXPECT_EQ(shown.widget->commits().size(), 1);

    // Lost objects: the branch name still reads, but `git log` only complains; no commit lines then.
    ASSERT_TRUE(QDir(repo + QStringLiteral("/.git/objects")).removeRecursively());
    // Git accepts a folder as a repository only if it has an objects directory. Without this empty
    // one the panel would report no repository instead of a failing log.
    ASSERT_TRUE(QDir().mkpath(repo + QStringLiteral("/.git/objects")));
    ASSERT_FALSE(SystemUi::git(repo, {QStringLiteral("log")}).ok);
    ASSERT_TRUE(shown.refreshed());
    // HEAD names the branch as plain text, so it can be read even though the commit it leads to is
    // gone.
    EXPECT_EQ(shown.widget->branch(), QStringLiteral("main"));
    EXPECT_EQ(shown.widget->countText(), QStringLiteral("?"));
    EXPECT_TRUE(shown.widget->commits().isEmpty()) << shown.widget->commits().join('\n').toStdString();
}

TEST(GitPulseWidget, FollowsTheShellIntoAnotherFolder)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath(QStringLiteral("a"));
    const QString b = tmp.filePath(QStringLiteral("b"));
    SystemUi::makeRepo(a, {QStringLiteral("in a")});
    ASSERT_TRUE(QDir().mkpath(b));

    Shown shown(a);
    ASSERT_TRUE(shown.refreshed());
    EXPECT_FALSE(shown.widget->notRepo());
    shown.session.setCwd(b);
    // No event loop runs between the two lines, so the poller's identity has to change within
    // setCwd itself. It contains the folder, which tells a result for one folder from a result for
    // the other.
    EXPECT_EQ(shown.widget->poller().identity(), QStringLiteral("true|") + b);
    ASSERT_TRUE(shown.refreshed());
    EXPECT_TRUE(shown.widget->notRepo());
    EXPECT_EQ(shown.widget->pathText(), SessionContext::abbreviateHome(b));
}

TEST(GitPulseWidget, RunsNoGitWhileInactive)
{
    QTemporaryDir tmp;
    SystemUi::makeRepo(tmp.path(), {QStringLiteral("x")});
    Shown shown(tmp.path(), false);
    // Gives a poller that wrongly started the time to run before the checks.
    TestLoop::spin(200);
    EXPECT_FALSE(shown.widget->poller().isRunning());
    EXPECT_EQ(shown.widget->refreshes(), 0);
    // This is the state before any refresh: the count starts as CLEAN, not as the "?" of a failed
    // status, and the branch is still empty.
    EXPECT_EQ(shown.widget->countText(), QStringLiteral("CLEAN"));
    EXPECT_EQ(shown.widget->branch(), QString());

    // Becoming active must be enough to start polling, with no change of folder or session.
    shown.widget->setContext(DrawerUi::context(true));
    ASSERT_TRUE(shown.refreshed());
    EXPECT_EQ(shown.widget->branch(), QStringLiteral("main"));
}

TEST(GitPulseWidget, Picture)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // With HOME set to the temporary folder the path shortens to "~/projects/quorterm". The random
    // folder name would otherwise end up in the picture and make it differ on each run.
    qputenv("HOME", home.path().toUtf8());
    const QString repo = home.filePath(QStringLiteral("projects/quorterm"));
    SystemUi::makeRepo(repo, {QStringLiteral("Drawer: git pulse widget"), QStringLiteral("Port watch reads lsof or ss"),
                              QStringLiteral("Clipboard history masks secrets"),
                              QStringLiteral("Network map off the GUI thread")});
    SystemUi::write(repo + QStringLiteral("/file1.txt"), "edited\n");
    SystemUi::write(repo + QStringLiteral("/notes.md"), "new\n");
    {
        // The inner scope destroys the widget before HOME is put back, so it never sees the old
        // value.
        Shown shown(repo);
        ASSERT_TRUE(shown.refreshed());
        EXPECT_EQ(shown.widget->pathText(), QStringLiteral("~/projects/quorterm"));
        Screenshot::expectMatches(shown.frame->grab().toImage(), QStringLiteral("git-pulse"),
                                  QStringLiteral("ui-system"));
    }
    qputenv("HOME", oldHome);
}

// Eight commits in a short panel: the newest show, and the last row there is room for counts the
// older ones.
TEST(GitPulseWidget, ShowsTheNewestCommitsAndCountsTheRest)
{
    QTemporaryDir tmp;
    const QString repo = tmp.filePath(QStringLiteral("repo"));
    QStringList subjects;
    // makeRepo commits the subjects in this order, so "change 8" is the newest and has to come
    // first in the panel.
    for (int i = 1; i <= 8; ++i)
        subjects << QStringLiteral("change %1").arg(i);
    SystemUi::makeRepo(repo, subjects);
    Shown shown(repo);
    ASSERT_TRUE(shown.refreshed());
    GitPulseWidget& w = *shown.widget;
    ASSERT_EQ(w.commits().size(), 8);
    // Both heights are too small for eight commits. The second shrinks the same widget further, so
    // the count has to be worked out again on a resize.
    for (int height : {130, 100}) {
        shown.frame->resize(340, height);
        // The new size has to reach the layout before the lines are read.
        TestLoop::flush();
        SCOPED_TRACE(height);
        const QStringList lines = w.shownLines();
        ASSERT_FALSE(lines.isEmpty());
        ASSERT_LT(lines.size(), 8);
        EXPECT_TRUE(lines.first().contains(QStringLiteral(" change 8 "))) << lines.first().toStdString();
        EXPECT_EQ(lines, w.commits().mid(0, lines.size()));
        // Shown lines and count add up to eight: five visible lines give "+3 more".
        EXPECT_EQ(w.moreText(), QStringLiteral("+%1 more").arg(8 - lines.size()));
    }
    // With 20 pixels more than the widget asks for, the frame leaves it room for all eight
    // commits, and the count row has to disappear.
    shown.frame->resize(340, w.sizeHint().height() + 20);
    TestLoop::flush();
    EXPECT_EQ(w.shownLines(), w.commits());
    EXPECT_TRUE(w.moreText().isEmpty());
    // The last step is the height with every row shown, so it must agree with the size hint.
    EXPECT_EQ(w.rowSteps().last(), w.sizeHint().height());
}
