// The git pulse's command lines.
#include "core/system/GitPulse.h"

#include <gtest/gtest.h>

TEST(GitPulse, EveryCommandStartsWithTheLockFreePrefixAndTheFolder)
{
    // The folder holds a space and quotes and must come through as one argument without extra
    // quoting. That makes the prefix seven entries, so the step's own tail starts at index 7.
    const QStringList prefix{"--no-optional-locks",       "-c", "core.fsmonitor=false", "-c",
                             "core.untrackedCache=false", "-C", "/tmp/my repo \"x\""};
    for (const GitPulse::Step& step : {GitPulse::branch(), GitPulse::changes(), GitPulse::commits()}) {
        const QStringList args = GitPulse::gitArgs(QStringLiteral("/tmp/my repo \"x\""), step.tail);
        EXPECT_EQ(args.mid(0, 7), prefix);
        EXPECT_EQ(args.mid(7), step.tail);
    }
    EXPECT_EQ(GitPulse::commits().tail.last(), QStringLiteral("--pretty=format:%h %s (%cr)"));
    // The blank line goes, but the leading space of " M a" must stay: in git's short status the
    // column tells staged from unstaged.
    EXPECT_EQ(GitPulse::lines(QStringLiteral(" M a\n\n?? b\n")), (QStringList{" M a", "?? b"}));
}

TEST(GitPulse, RefusalKeepsWhatGitSaid)
{
    struct Case {
        const char* out;
        const char* refusal;
    };
    // The first line with text is kept and its "fatal:" or "error:" becomes "git:". Being outside
    // a repository counts as no refusal, and colour codes and direction marks are stripped.
    const Case cases[] = {
        {"fatal: detected dubious ownership in repository at '/srv/repo'\nTo add an exception for this directory, "
         "call:\n",
         "git: detected dubious ownership in repository at '/srv/repo'"},
        {"fatal: not a git repository (or any of the parent directories): .git\n", ""},
        {"\n\nerror: object file .git/objects/ab is empty\n", "git: object file .git/objects/ab is empty"},
        {"fatal: bad \x1b[31mname\u202e\n", "git: bad name"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GitPulse::refusal(QString::fromUtf8(c.out)), QString::fromUtf8(c.refusal)) << c.out;
}
