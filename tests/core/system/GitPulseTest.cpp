// The git pulse's command lines.
#include "core/system/GitPulse.h"

#include <gtest/gtest.h>

TEST(GitPulse, EveryCommandStartsWithTheLockFreePrefixAndTheFolder)
{
    const QStringList prefix{"--no-optional-locks",       "-c", "core.fsmonitor=false", "-c",
                             "core.untrackedCache=false", "-C", "/tmp/my repo \"x\""};
    for (const GitPulse::Step& step : {GitPulse::branch(), GitPulse::changes(), GitPulse::commits()}) {
        const QStringList args = GitPulse::gitArgs(QStringLiteral("/tmp/my repo \"x\""), step.tail);
        EXPECT_EQ(args.mid(0, 7), prefix);
        EXPECT_EQ(args.mid(7), step.tail);
    }
    EXPECT_EQ(GitPulse::commits().tail.last(), QStringLiteral("--pretty=format:%h %s (%cr)"));
    EXPECT_EQ(GitPulse::lines(QStringLiteral(" M a\n\n?? b\n")), (QStringList{" M a", "?? b"}));
}
