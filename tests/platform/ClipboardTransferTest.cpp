// What a look at the X clipboard keeps of its owner's answers, and when it and its leftover transfers end.
#include "platform/ClipboardTransfer.h"

#include <gtest/gtest.h>

using namespace ClipboardTransfer;

TEST(ClipboardTransfer, KeepsWhatTheOwnerHandsOverUpToTheBound)
{
    struct Case {
        const char* name;
        QList<QByteArray> chunks; // one entry: the text whole; else increments, an empty one ending them
        qsizetype bound;
        QString kept;
        bool cut;
    };
    const Case cases[] = {
        {"one piece", {"hello"}, 16, QStringLiteral("hello"), false},
        {"one piece beyond the bound", {"hello world"}, 5, QStringLiteral("hello"), true},
        {"increments", {"hel", "lo", ""}, 16, QStringLiteral("hello"), false},
        {"increments up to the bound exactly", {"hel", "lo", ""}, 5, QStringLiteral("hello"), false},
        {"increments beyond the bound", {"hel", "lo w", "orld", ""}, 5, QStringLiteral("hello"), true},
        {"a sequence cut in two", {"ab\xE2\x82\xAC", ""}, 4, QStringLiteral("ab"), true},
        {"a whole sequence at the bound", {"ab\xE2\x82\xAC", ""}, 5, QStringLiteral("ab\u20AC"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text text(c.bound);
        if (c.chunks.size() == 1) {
            const QByteArray& whole = c.chunks.front();
            const qsizetype read = std::min(whole.size(), text.wanted());
            text.whole(whole.constData(), read, whole.size() - read);
        } else {
            Text::Then then = Text::Then::more;
            for (const QByteArray& chunk : c.chunks) {
                then = text.chunk(chunk.constData(), chunk.size(), 0);
                if (then != Text::Then::more)
                    break;
            }
            EXPECT_EQ(then, c.cut ? Text::Then::enough : Text::Then::ended);
        }
        EXPECT_EQ(text.decoded(false), c.kept);
        EXPECT_EQ(text.cut(), c.cut);
        EXPECT_LE(text.size(), c.bound);
    }
}

TEST(ClipboardTransfer, ChoosesTheBestTextTypeOffered)
{
    struct Case {
        QStringList offered;
        std::optional<qsizetype> index;
        bool latin1;
    };
    const Case cases[] = {
        {{"TARGETS", "STRING", "UTF8_STRING"}, 2, false},
        {{"text/plain", "STRING"}, 0, false},
        {{"STRING", "image/png"}, 0, true},
        {{"TARGETS", "image/png"}, std::nullopt, false},
        {{}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto target = textTarget(c.offered);
        ASSERT_EQ(target.has_value(), c.index.has_value()) << c.offered.join(' ').toStdString();
        if (target) {
            EXPECT_EQ(target->index, *c.index);
            EXPECT_EQ(target->latin1, c.latin1);
        }
    }
}

// An owner that never answers, or drips its answers, gives the look up within its limits.
TEST(ClipboardTransfer, ALookEndsWithinItsLimits)
{
    const Limits limits;
    EXPECT_EQ(deadline(0, 0, limits), limits.answerMs);
    EXPECT_EQ(deadline(0, 1500, limits), 1500 + limits.answerMs);
    EXPECT_EQ(deadline(0, limits.lookMs - 100, limits), limits.lookMs);
    EXPECT_EQ(deadline(1000, 1000 + limits.lookMs, limits), 1000 + limits.lookMs);
}

// A leftover transfer is drained to its end, but not past its bytes, its time, or its owner's silence.
TEST(ClipboardTransfer, ADrainStopsAtItsEndOrItsBounds)
{
    Limits limits;
    limits.drainBytes = 1000;
    limits.drainMs = 5000;
    limits.answerMs = 2000;
    struct Case {
        const char* name;
        qsizetype chunk;
        qint64 every; // ms between chunks
        int emptyAt;  // the chunk that is empty, ending the transfer; 0: none is
        int drained;  // chunks taken, the last one included
    };
    const Case cases[] = {
        {"to its end", 100, 10, 5, 5},
        {"its bytes", 300, 10, 0, 4},
        {"its time", 10, 1000, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drain drain(0);
        int taken = 1;
        while (drain.chunk(taken == c.emptyAt ? 0 : c.chunk, taken * c.every, limits)) {
            ++taken;
            ASSERT_LT(taken, 1000);
        }
        EXPECT_EQ(taken, c.drained);
    }
    Drain silent(0);
    EXPECT_FALSE(silent.expired(limits.answerMs - 1, limits));
    EXPECT_TRUE(silent.expired(limits.answerMs, limits));
    Drain dripping(0);
    for (qint64 now = 1000; now < limits.drainMs; now += 1000)
        ASSERT_TRUE(dripping.chunk(1, now, limits));
    EXPECT_TRUE(dripping.expired(limits.drainMs, limits));
}
