/*
 * Checks the order in which a bag deals the texts of its pool. Each test builds a bag from a pool
 * and the shared fallback list, then draws with next() from a generator with a fixed seed, so a
 * run repeats exactly. The counters remaining() and last() are read beside the draws and have to
 * agree with them.
 */
#include "core/ambient/ShuffleBag.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const QStringList kFallback{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")};

} // namespace

TEST(ShuffleBag, AnEmptyPoolDealsTheFallback)
{
    QRandomGenerator random(1);
    ShuffleBag bag({}, kFallback);
    EXPECT_EQ(bag.pool(), kFallback);
    EXPECT_TRUE(kFallback.contains(bag.next(random)));
}

TEST(ShuffleBag, EveryTextOncePerPassAndNeverTwiceInARow)
{
    struct Case {
        int size;
        int passes;
    };
    for (const Case c : {Case{2, 400}, Case{3, 200}, Case{7, 50}, Case{56, 10}}) {
        SCOPED_TRACE(c.size);
        QStringList pool;
        for (int i = 0; i < c.size; ++i)
            pool << QString::number(i);
        QRandomGenerator random(quint32(c.size));
        ShuffleBag bag(pool, kFallback);
        QString previous;
        for (int pass = 0; pass < c.passes; ++pass) {
            QSet<QString> seen;
            for (int i = 0; i < c.size; ++i) {
                const int before = bag.remaining();
                const QString text = bag.next(random);
                // The first draw of a pass refills the bag, so the count starts again from the
                // pool size: with 3 texts it goes 2, 1, 0 and then 2. The value in before is no
                // help there, since it is 0 after a finished pass.
                EXPECT_EQ(bag.remaining(), i == 0 ? c.size - 1 : before - 1);
                // previous lives outside the pass loop, so the last text of one pass is also
                // compared with the first text of the next.
                EXPECT_NE(text, previous);
                EXPECT_EQ(bag.last(), pool.indexOf(text));
                seen.insert(text);
                previous = text;
            }
            EXPECT_EQ(seen.size(), c.size);
            EXPECT_EQ(bag.remaining(), 0);
        }
    }
}

TEST(ShuffleBag, ASingleTextComesEveryTime)
{
    QRandomGenerator random(3);
    ShuffleBag bag({QStringLiteral("ONLY")}, kFallback);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bag.next(random), QStringLiteral("ONLY"));
}

TEST(ShuffleBag, PassesAreShuffled)
{
    // Any fixed dealing order would show up as the same first text in every pass.
    QStringList pool;
    for (int i = 0; i < 10; ++i)
        pool << QString::number(i);
    QRandomGenerator random(9);
    ShuffleBag bag(pool, kFallback);
    QSet<QString> firsts;
    for (int pass = 0; pass < 40; ++pass)
        for (int i = 0; i < 10; ++i) {
            const QString text = bag.next(random);
            if (i == 0)
                firsts.insert(text);
        }
    EXPECT_GE(firsts.size(), 6);
}
